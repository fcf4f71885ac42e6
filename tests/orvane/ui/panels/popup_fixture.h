#pragma once
// A World on the pop-up fixture's scene (tests/fixtures/popups) with the shipped panels,
// over a data folder that outlives it, so a test can restart the game on the same profile.
// Clicks go through the UI event system at the widget's rectangle, as a finger's would.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/draw_frame.h"
#include "engine/render/draw_list.h"
#include "engine/scene/world.h"
#include "engine/ui/gestures.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/ui/ui_manager.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane::PopupTest {

constexpr float kFrame = 1.0f / 60.0f;

class PopupTest : public ::testing::Test {
 protected:
  /// The fixture's scene and the game fixture's effects in front of the shipped content.
  static std::vector<std::filesystem::path> DefaultRoots() {
    return {ORVANE_FIXTURES "/popups", ORVANE_FIXTURES "/game", ORVANE_ASSETS};
  }
  explicit PopupTest(std::vector<std::filesystem::path> assetRoots = DefaultRoots()) : roots(std::move(assetRoots)) {
    Start();
  }
  ~PopupTest() override {
    world.reset();
    GameManager::isStart = false;  // the run flags are the process's, not the World's
    GameManager::isMove = false;
  }

  /// A fresh World on the same data folder: the game starting again. The old World goes first.
  void Start(AdOutcome outcome = AdOutcome::Success) {
    world.reset();
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = roots, .dataDir = data.path()});
    RegisterTypes(world->types());
    world->System<HostSetup>().adOutcome = outcome;
    ASSERT_TRUE(world->LoadScene("Scenes/Popups"));
    world->Frame(kFrame);
  }

  UIManager& ui() { return UIManager::Instance(); }

  /// Shows the panel through the panel manager and runs its first frame.
  template <class T>
  T& Show(const std::string& name) {
    ui().ShowPanel(name, 0);
    world->Frame(kFrame);
    T* panel = ui().GetPanelByName<T>(name);
    EXPECT_NE(panel, nullptr) << name;
    return *panel;
  }

  /// The object at "Canvas/" + path; null when there is none.
  engine::SceneObject* At(const std::string& path) {
    engine::SceneObject* canvas = world->Find("Canvas");
    return canvas ? canvas->Find(path) : nullptr;
  }

  /// A click at the centre of "Canvas/" + path, delivered by the next frame. False (and why, as
  /// a test failure) when the click would not reach it.
  bool Click(const std::string& path) {
    engine::SceneObject* target = At(path);
    if (!target) {
      ADD_FAILURE() << "no object at Canvas/" << path;
      return false;
    }
    const engine::ui::ClickCheck c = engine::ui::QueueClick(*world, *target);
    world->Frame(kFrame);
    if (!c.ok) ADD_FAILURE() << "Canvas/" << path << " " << c.problem;
    return c.ok;
  }
  /// Whether a click at "Canvas/" + path would reach it now.
  bool Clickable(const std::string& path) {
    engine::SceneObject* target = At(path);
    return target && engine::ui::CheckClick(*world, *target).ok;
  }

  void Run(double seconds) { world->RunFor(seconds, kFrame); }

  /// What the screen shows now.
  const engine::DrawList& Drawn() {
    engine::BuildDrawList(*world, drawn);
    return drawn;
  }

  std::vector<std::filesystem::path> roots;
  Orvane::testing::TempDataDir data;
  std::unique_ptr<engine::World> world;
  engine::DrawList drawn;
};

}  // namespace Orvane::PopupTest
