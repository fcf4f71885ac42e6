/*
 * Covers the game with the advertisement and turns a press or Esc into a skip. The overlay keeps
 * no state of its own: active, Draw, Click and Back each look the host up again through Host, so a
 * missing object or component simply means nothing to show or skip. Draw and Click share
 * SkipButton's rectangle, so the painted button and the area that reacts agree as long as both get
 * the same screen size.
 */
#include "app/ad_overlay.h"

#include <cmath>

#include "engine/scene/world.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/sdk/simulated_host_sdk.h"

namespace app {

Orvane::SimulatedHostSDK* AdOverlay::Host() const {
  engine::SceneObject* o = world_.Find(Orvane::SDKManager::kObjectName);
  return o ? o->GetComponent<Orvane::SimulatedHostSDK>() : nullptr;
}

bool AdOverlay::active() const {
  const Orvane::SimulatedHostSDK* host = Host();
  return host && host->AdSecondsLeft().has_value();
}

// Fractions of the screen keep the button in the top right corner at any size: 1080 x 1920 gives x
// 756, y 67.2, width 280.8 and height 96.
engine::ScreenRect AdOverlay::SkipButton(engine::Vec2 s) {
  return {s.x * 0.70f, s.y * 0.035f, s.x * 0.26f, s.y * 0.05f};
}

// The small subtraction keeps float noise from showing a second too many: 2.00005 gives 2, while
// 2.5 gives 3. Negative time is clamped and shows 0.
std::string AdOverlay::CountDown(float secondsLeft) {
  return std::to_string(static_cast<int>(std::ceil(std::max(secondsLeft, 0.0f) - 1e-4f)));
}

void AdOverlay::Draw(engine::DrawList& list) {
  const Orvane::SimulatedHostSDK* host = Host();
  if (!host || !host->AdSecondsLeft()) return;
  const engine::Vec2 s = list.screen();
  const auto text = [&](const std::string& t, engine::Vec2 at, float size, engine::Color c) {
    list.Add(engine::TextShape{at, list.AddString(t), size, engine::TextAlign::Center}, c, engine::DrawPass::Overlay);
  };
  list.Add(engine::RectShape{{s.x / 2, s.y / 2}, s, 0, 0}, {0.02f, 0.03f, 0.06f, 0.94f}, engine::DrawPass::Overlay);
  list.Add(engine::RectShape{{s.x / 2, s.y * 0.45f}, {s.x * 0.8f, s.y * 0.34f}, 0, s.x * 0.05f},
           {0.11f, 0.16f, 0.29f, 1}, engine::DrawPass::Overlay);
  text("Advertisement", {s.x / 2, s.y * 0.33f}, s.y * 0.028f, {0.72f, 0.78f, 0.9f, 1});
  text(CountDown(*host->AdSecondsLeft()), {s.x / 2, s.y * 0.45f}, s.y * 0.1f, {1, 0.85f, 0.3f, 1});
  text("Your reward is on its way", {s.x / 2, s.y * 0.56f}, s.y * 0.022f, {1, 1, 1, 0.75f});
  const engine::ScreenRect b = SkipButton(s);
  // ScreenRect starts at a corner and RectShape at its centre, hence the added halves.
  list.Add(engine::RectShape{{b.x + b.w / 2, b.y + b.h / 2}, {b.w, b.h}, 0, b.h / 2}, {1, 1, 1, 0.18f},
           engine::DrawPass::Overlay);
  text("Skip", {b.x + b.w / 2, b.y + b.h / 2}, b.h * 0.5f, {1, 1, 1, 0.9f});
}

void AdOverlay::Click(engine::Vec2 screen) {
  Orvane::SimulatedHostSDK* host = Host();
  if (host && SkipButton(world_.platform().screen.empty() ? engine::Vec2{1080, 1920}
                                                          : engine::Vec2{float(world_.platform().screen.width),
                                                                         float(world_.platform().screen.height)})
                  .Contains(screen))
    host->SkipAd();
}

void AdOverlay::Back() {
  if (Orvane::SimulatedHostSDK* host = Host()) host->SkipAd();
}

}  // namespace app
