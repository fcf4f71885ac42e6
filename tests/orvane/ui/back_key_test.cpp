// The back key on the panels: the top pop-up's close button, pressed in the frame the key goes down.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "orvane/register.h"
#include "orvane/ui/panels/base_by_close.h"
#include "orvane/ui/ui_manager.h"
#include "tests/support/temp_assets.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A pop-up whose close button shows `showTime` seconds after it opens.
class Closable : public Orvane::BaseByClose {
 public:
  float showTime = 0;
  bool destroy = false;

 protected:
  void OnStart() override { CloseBtnInit(showTime, destroy); }
};

struct Screens {
  testsupport::TempAssets assets, data;
  std::unique_ptr<engine::World> world;

  Screens() {
    assets.Write("Scenes/Main.scene",
                 R"({ "roots": [ { "name": "Canvas", "tag": "Canvas", "components": [ { "type": "Canvas" } ] } ] })");
    world = std::make_unique<engine::World>(
        engine::WorldOptions{.assetRoots = {assets.root(), ORVANE_FIXTURES "/panels"}, .dataDir = data.root()});
    Orvane::RegisterTypes(world->types());
    world->types()
        .Register<Closable>("TestClosePanel")
        .Inherits<Orvane::BaseByClose>(world->types())
        .Field("showTime", &Closable::showTime)
        .Field("destroy", &Closable::destroy);
    EXPECT_TRUE(world->LoadScene("Scenes/Main"));
    world->Frame(kFrame);
  }
  const std::vector<std::string>& Pops() { return Orvane::UIManager::Instance().PopList(); }
  // Esc for one frame, as the window or a replay delivers it.
  void Esc() {
    world->input().PressKey(engine::Key::Escape);
    world->Frame(kFrame);
  }
};

TEST(BackKey, IsTheFrontEndsWithNoPopUpUp) {
  Screens s;
  EXPECT_FALSE(Orvane::UIManager::Instance().Back()) << "nothing to close: the window may quit";
  Orvane::UIManager::Instance().ShowPanel("P1", 0);  // a pop-up without a close button
  s.world->Frame(kFrame);
  ASSERT_EQ(s.Pops().size(), 1u);
  EXPECT_TRUE(Orvane::UIManager::Instance().Back()) << "a pop-up is up: no quitting from under it";
  s.Esc();
  EXPECT_EQ(s.Pops().size(), 1u) << "and it has no close button to press";
}

TEST(BackKey, PressesTheTopPopUpsCloseButtonOnceItShows) {
  Screens s;
  Orvane::UIManager::Instance().ShowPanel("CloseLater", 0);  // its button shows 2 s later
  s.world->Frame(kFrame);
  ASSERT_EQ(s.Pops(), (std::vector<std::string>{"CloseLater"}));
  s.Esc();
  s.world->Frame(kFrame);
  EXPECT_EQ(s.Pops().size(), 1u) << "the button is not there yet: the pop-up stays";
  s.world->RunFor(2.1);
  s.Esc();
  s.world->Frame(kFrame);
  EXPECT_TRUE(s.Pops().empty()) << "closed as its button closes it";
  EXPECT_FALSE(Orvane::UIManager::Instance().Back()) << "now Esc is the window's: it quits";
}

}  // namespace
