#pragma once
// The start scene of tests/fixtures/screens (the shipped screens over the game fixture's play
// field) in a headless World, with the player's gestures on the real pointer path and the host's
// replies through the inbox. The simulated host answers nothing unless a test says so.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gestures.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/notable_events.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/ui/ui_manager.h"
#include "tests/orvane/pause_recorder.h"
#include "tests/support/temp_assets.h"

namespace Orvane::ScreensTest {

constexpr float kFrame = 1.0f / 60.0f;
// The screens fixture's start scene, the shipped screens, the game fixture's play field.
inline std::vector<std::filesystem::path> ScreenRoots(const std::filesystem::path& overlay) {
  return {overlay, ORVANE_FIXTURES "/screens", ORVANE_FIXTURES "/game", ORVANE_ASSETS};
}

class ScreensTest : public ::testing::Test {
 public:  // the steps of parameterised cases use the helpers too
  ScreensTest() : world({.assetRoots = ScreenRoots(overlay.root()), .dataDir = data.root()}) {
    GameManager::isStart = GameManager::isMove = false;
    RegisterTypes(world.types());
    world.System<HostSetup>().adOutcome = AdOutcome::Never;
    world.System<NotableEvents>().SetListener([this](std::string_view kind, const NotableEvents::Fields& fields) {
      if (kind != "host-call") return;
      std::string call = std::get<std::string>(fields.at(0).second);
      if (fields.size() > 1) call += " " + std::get<std::string>(fields.at(1).second);
      hostCalls.push_back(call);
    });
  }
  ~ScreensTest() override {
    if (registered) EventBus::Instance().UnRegister(pauses);
    GameManager::isStart = GameManager::isMove = false;
  }

  /// Loads the start scene and plays until the main screen is up (the loading panel gone).
  void Open() {
    ASSERT_TRUE(world.LoadScene("Scenes/Main"));
    EventBus::Instance().Register(pauses);
    registered = true;
    for (int i = 0; i < 5; ++i) world.Frame(kFrame);
    ASSERT_TRUE(ui().IsPanelShow("MainPanel"));
  }
  /// A profile that has reached `unlocked` (level 1 current), before the scene opens.
  void Unlocked(int unlocked) { UserManager::Instance().SetUnlockLevelIndex(unlocked); }

  /// A plain pop-up panel of that name in the overlay root, so that what asks for it can be seen.
  void Stub(const std::string& name) {
    overlay.Write("Prefabs/UI/" + name + ".prefab", R"({"name": ")" + name + R"(", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "BasePanel"}]})");
    overlay.Write("Config/UI/" + name + ".asset", R"({"panelName": ")" + name + R"(", "type": "Pop"})");
  }
  UIManager& ui() { return UIManager::Instance(); }
  /// The object at "Canvas/..." (the canvas, then children by name); null when missing.
  engine::SceneObject* At(const std::string& path) {
    engine::SceneObject* canvas = world.Find("Canvas");
    if (!canvas || path.rfind("Canvas/", 0) != 0) return nullptr;
    return canvas->Find(path.substr(7));
  }
  bool Active(const std::string& path) {
    engine::SceneObject* o = At(path);
    return o && o->activeInHierarchy();
  }
  std::string TextOf(const std::string& path) {
    engine::SceneObject* o = At(path);
    auto* label = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return label ? label->text() : "<no label at " + path + ">";
  }
  /// A down and an up at the element's centre; the problem when it would not reach it, else "".
  std::string Click(engine::SceneObject* target) {
    if (!target) return "no such object";
    const engine::ui::ClickCheck c = engine::ui::QueueClick(world, *target, 1);
    world.Frame(kFrame);
    return c.ok ? "" : c.problem;
  }
  std::string Click(const std::string& path) { return Click(At(path)); }
  /// A finger down or up on the game screen, where no UI element is.
  void Touch(bool down) {
    const auto free = engine::ui::EventSystem::Of(world).FindUncoveredPoint();
    ASSERT_TRUE(free.has_value()) << "the UI covers the game";
    world.input().QueuePointer({down ? engine::PointerPhase::Down : engine::PointerPhase::Up, *free, 0});
    world.Frame(kFrame);
  }
  /// A host reply, delivered in the next frame.
  void Reply(const std::string& text) {
    world.inbox().Post({"SDKManager", "FormAndroid", text});
    world.Frame(kFrame);
  }
  void Run(double seconds) { world.RunFor(seconds, kFrame); }
  /// Frames until `path` is active; false after `seconds`.
  bool RunUntilActive(const std::string& path, double seconds) {
    const double end = world.time().time + seconds;
    while (!Active(path)) {
      if (world.time().time >= end) return false;
      world.Frame(kFrame);
    }
    return true;
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(hostCalls.begin(), hostCalls.end(), call));
  }

  /// Starts level 1 with the guide behind the player (level 2 unlocked) and never touches: the
  /// attack catches the character outside the shelter, and the revive panel comes up.
  void DieOnLevelOne() {
    ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
    ASSERT_TRUE(RunUntilActive("Canvas/RevivePanel", 12));
    world.Frame(kFrame);  // its first frame
  }

  /// Checks that every button active under `root` lies on the screen (the canvas's rectangle),
  /// those `skip` names aside; the number checked.
  int ButtonsOnTheScreen(engine::SceneObject& root, const std::function<bool(const engine::SceneObject&)>& skip = {}) {
    const engine::ui::Rect screen = engine::ui::RectTransform::Of(*world.Find("Canvas"))->worldRect();
    int buttons = 0;
    const std::function<void(engine::SceneObject&)> visit = [&](engine::SceneObject& o) {
      if (!o.activeInHierarchy()) return;
      if (o.GetComponent<engine::ui::Button>() && !(skip && skip(o))) {
        ++buttons;
        const engine::ui::Rect r = engine::ui::RectTransform::Of(o)->worldRect();
        EXPECT_GE(r.x, screen.x) << engine::ui::PathOf(o);
        EXPECT_GE(r.y, screen.y) << engine::ui::PathOf(o);
        EXPECT_LE(r.x + r.width, screen.x + screen.width) << engine::ui::PathOf(o);
        EXPECT_LE(r.y + r.height, screen.y + screen.height) << engine::ui::PathOf(o);
      }
      for (std::size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i));
    };
    visit(root);
    return buttons;
  }

  testsupport::TempAssets overlay;
  testsupport::TempAssets data;
  engine::World world;
  Orvane::testing::PauseRecorder pauses;
  bool registered = false;
  std::vector<std::string> hostCalls;  // "AddFirebaseEvent StarGame_1", "ShowRewardedAd", ...
};

}  // namespace Orvane::ScreensTest
