/*
 * Runs the advertisement overlay in a hidden window over a small scene and checks its countdown,
 * its hold on pointers and keys, and the reply each ending leaves. Apart from the countdown table,
 * each test builds a Host, starts an advertisement through the simulated host, steps frames or
 * feeds events, then reads the draw list, the log and the inbox.
 */
#include "app/ad_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/draw/draw_frame.h"
#include "engine/input/pointer.h"
#include "engine/scene/world.h"
#include "engine/sdl/front_end.h"
#include "engine/ui/event_system.h"
#include "orvane/register.h"
#include "orvane/sdk/simulated_host_sdk.h"
#include "tests/support/offscreen.h"
#include "tests/support/temp_assets.h"
#include "tests/support/touch_surface.h"

namespace {

using engine::Vec2;

constexpr float kFrame = 1.0f / 60.0f;

using testsupport::TouchSurface;

// A window on a scene with the simulated host, advertisements 3 s long.
struct Host {
  // Members are destroyed bottom up, so the overlay and the front end go before the world they
  // were built on, and the world before its asset folders.
  testsupport::TempAssets assets, data;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::sdl::FrontEnd> frontEnd;
  std::unique_ptr<app::AdOverlay> overlay;
  Orvane::SimulatedHostSDK* host = nullptr;
  TouchSurface* touch = nullptr;

  Host() {
    testsupport::UseOffscreenSdl();
    assets.Write("Scenes/S.scene", R"({ "roots": [
        {"name": "SDKManager", "components": [{"type": "SDKManager"}, {"type": "SimulatedHostSDK", "adSeconds": 3}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}]}, {"name": "Game"} ] })");
    world = std::make_unique<engine::World>(
        engine::WorldOptions{.assetRoots = {assets.root(), ORVANE_ASSETS}, .dataDir = data.root()});
    // The scene names its components by type, so the types must be registered before LoadScene.
    Orvane::RegisterTypes(world->types());
    engine::sdl::FrontEndOptions o;
    o.video = {.width = 540, .height = 960, .hidden = true, .software = true};
    o.sound = false;
    frontEnd = std::make_unique<engine::sdl::FrontEnd>(*world, o);
    std::string error;
    EXPECT_TRUE(frontEnd->Open(&error)) << error;
    EXPECT_TRUE(world->LoadScene("Scenes/S"));
    overlay = std::make_unique<app::AdOverlay>(*world);
    frontEnd->SetModal(overlay.get());
    host = world->Find("SDKManager")->GetComponent<Orvane::SimulatedHostSDK>();
    touch = &world->Find("Game")->AddComponent<TouchSurface>();
    frontEnd->Step(kFrame);
  }
  // Steps whole frames until the time is reached: 0.5 s is 30 frames. The 1e-9 keeps rounding in
  // the sum from costing an extra frame.
  void Play(double seconds) {
    const double end = world->time().time + seconds - 1e-9;
    while (world->time().time < end) frontEnd->Step(kFrame);
  }
  // The first overlay text made only of digits, which passes over any worded label; empty when
  // there is none.
  std::string CountDownShown() {
    const auto& l = frontEnd->drawer().list();
    for (const auto* c : l.All<engine::TextShape>(engine::DrawPass::Overlay)) {
      const std::string& t = l.string(std::get<engine::TextShape>(c->shape).text);
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) return t;
    }
    return {};
  }
  // Press and release at one spot, with no frame between. What the game hears of it is checked
  // after a further frame.
  void Click(int x, int y) {
    SDL_Event e{};
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.type = SDL_MOUSEBUTTONDOWN;
    frontEnd->Handle(e);
    e.type = SDL_MOUSEBUTTONUP;
    frontEnd->Handle(e);
  }
  std::vector<std::string> Replies() {
    std::vector<std::string> out;
    for (const auto& m : world->inbox().Take()) out.push_back(m.text);
    return out;
  }
};

TEST(AdOverlay, CountsDownOverTheGameAndTakesItsPointers) {
  Host h;
  EXPECT_FALSE(h.overlay->active());
  h.host->ShowRewardedAdEvent();
  h.Play(kFrame);
  ASSERT_TRUE(h.overlay->active());
  EXPECT_EQ(h.CountDownShown(), "3");
  // About 1.8 s are left after this, which rounds up to "2".
  h.Play(1.2);
  EXPECT_EQ(h.CountDownShown(), "2");
  h.Click(270, 700);  // not on the skip button
  h.Play(kFrame);
  EXPECT_EQ(h.touch->downs, 0) << "the game hears nothing while the advertisement plays";
  EXPECT_TRUE(h.overlay->active());
  // Capturing starts before the loop so that the closing line is caught. The loop's 5 s limit
  // stops an overlay that never closes from hanging the test; the time check then fails.
  engine::LogCapture log;
  while (h.overlay->active() && h.world->time().time < 5) h.Play(kFrame);
  EXPECT_NEAR(h.world->time().time, 3 + 2 * kFrame, 0.05) << "watched to the end";
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "rewarded advertisement ended; reward granted"), 1u);
  EXPECT_EQ(h.Replies(), (std::vector<std::string>{"ShowRewardedAd_1"}))
      << "the reply waits in the inbox for the next frame";
  // The draw list still holds the last frame until another is stepped.
  h.Play(kFrame);
  EXPECT_TRUE(h.frontEnd->drawer().list().All<engine::TextShape>(engine::DrawPass::Overlay).empty())
      << "the overlay is gone";
  h.Click(270, 700);
  h.Play(kFrame);
  // Exactly one: the click made during the advertisement was not kept for later.
  EXPECT_EQ(h.touch->downs, 1) << "the game has its pointer back";
}

TEST(AdOverlay, SkippingIsAFailure) {
  Host h;
  h.host->ShowRewardedAdEvent();
  h.Play(0.5);
  // The button's place depends on the picture size, so this must match the window's 540 by 960.
  const engine::ScreenRect skip = app::AdOverlay::SkipButton({540, 960});
  h.Click(static_cast<int>(skip.x + skip.w / 2), static_cast<int>(skip.y + skip.h / 2));
  // No frame is stepped after the click: handling the event alone must close the overlay and post
  // the reply.
  EXPECT_FALSE(h.overlay->active());
  EXPECT_EQ(h.Replies(), (std::vector<std::string>{"ShowRewardedAd_0"}));
}

TEST(AdOverlay, EscSkipsItAndReachesNothingBelow) {
  Host h;
  h.host->ShowRewardedAdEvent();
  h.Play(0.5);
  SDL_Event esc{};
  esc.type = SDL_KEYDOWN;
  esc.key.keysym.sym = SDLK_ESCAPE;
  h.frontEnd->Handle(esc);
  EXPECT_FALSE(h.overlay->active());
  EXPECT_EQ(h.Replies(), (std::vector<std::string>{"ShowRewardedAd_0"})) << "as the skip button";
  EXPECT_FALSE(h.world->input().GetKeyDown(engine::Key::Escape)) << "no pop-up below closes";
  EXPECT_FALSE(h.frontEnd->quitRequested());
  // The same key event again, so only the overlay's absence can change where it goes.
  h.frontEnd->Handle(esc);
  EXPECT_TRUE(h.world->input().GetKeyDown(engine::Key::Escape)) << "with the overlay gone, Esc is the game's again";
}

TEST(AdOverlay, CountDownShowsWholeSecondsLeft) {
  struct Case {
    float left;
    const char* shown;
  };
  // Part seconds round up, so 0.01 still reads "1" and "0" appears only once time is up; below
  // zero stays "0".
  for (const Case& c : {Case{3, "3"}, Case{2.99f, "3"}, Case{2.0f, "2"}, Case{0.01f, "1"}, Case{0, "0"}, Case{-1, "0"}})
    EXPECT_EQ(app::AdOverlay::CountDown(c.left), c.shown) << c.left;
}

}  // namespace
