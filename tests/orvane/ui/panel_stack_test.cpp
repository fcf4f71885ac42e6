// The panel manager's two stacks, as a table of short stories. Each step is one line:
//   show NAME [DELAY]            UIManager::ShowPanel
//   hide NAME keep|destroy [DELAY]  UIManager::HidePanel
//   setshow NAME                 UIManager::SetPanelShow of the registered panel
//   des NAME                     UIManager::DesPanel
//   dropbut NAME                 UIManager::DropPopupsBut
//   scale S                      the time scale
//   frames N                     N frames of 1/60 s real time (game time follows the scale)
//   layers A B ... / pops A B ...  the stack, bottom first, must be exactly this
//   shown A B ...                these panels, and no other, are shown (IsPanelShow)
//   loaded A B ...               these names, and no other, have a live registered panel
//   front NAME                   NAME is the last child of the canvas
// Panels (tests/fixtures/panels): L1-L3 layers, P1-P3 pop-ups, T a title, M a mask; and S, a
// title whose own HidePanel destroys its object (as the loading screen does).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "orvane/register.h"
#include "orvane/ui/base_panel.h"
#include "orvane/ui/ui_manager.h"
#include "tests/support/temp_assets.h"

namespace Orvane::PanelStackTest {

/// A panel that destroys itself instead of hiding.
class SelfDestroyPanel : public BasePanel {
 public:
  // Replaces the base's hiding and tells the manager nothing, so the registry keeps an entry whose
  // object is gone. The S story depends on this: `show S` has no effect until `des S` clears the
  // entry.
  void HidePanel() override { world().Destroy(object()); }
};

// Shown() asks about these names only; a new fixture panel has to be added here, or a story can't
// notice that it is shown.
const std::vector<std::string> kPanels = {"L1", "L2", "L3", "P1", "P2", "P3", "T", "M", "S"};

struct StackCase {
  const char* name;
  // Run in order against one world, so each check sees the effect of the steps above it.
  std::vector<std::string> steps;
};

// Makes GoogleTest report a failing story by its name, not as raw bytes.
std::ostream& operator<<(std::ostream& out, const StackCase& c) { return out << c.name; }

// Splits at runs of white space; an empty or blank line gives no words, which Step() rejects.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

class PanelStackTest : public ::testing::TestWithParam<StackCase> {
 protected:
  // The overlay root is listed first, and `overlay` and `data` are declared above `world` because
  // their roots are read here.
  PanelStackTest() : world({.assetRoots = {overlay.root(), ORVANE_FIXTURES "/panels"}, .dataDir = data.root()}) {
    RegisterTypes(world.types());
    world.types().Register<SelfDestroyPanel>("SelfDestroyPanel");
    // These two files define S. They can be written after the world is built, since the panel is
    // loaded at its first `show`. The component type in the prefab has to match the name
    // registered above.
    overlay.Write("Config/UI/S.asset", R"({"panelName": "S", "type": "Title"})");
    overlay.Write("Prefabs/UI/S.prefab", R"({"name": "S", "components": [{"type": "SelfDestroyPanel"}]})");
    canvas = &world.CreateObject("Canvas");
    canvas->SetTag("Canvas");
  }

  UIManager& ui() { return UIManager::Instance(); }

  // Goes by what the manager reports for each name, so a panel that was never loaded just counts
  // as not shown.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const std::string& n : kPanels)
      if (ui().IsPanelShow(n)) out.push_back(n);
    return out;
  }
  // The registry can hold entries whose object is already freed or waits for destruction; both are
  // left out, so `loaded` means a panel that is really alive. The names come in the registry's own
  // order and are compared with a sorted list.
  std::vector<std::string> Loaded() {
    std::vector<std::string> out;
    for (const auto& [name, panel] : ui().CurScenePanel())
      if (panel && !panel->object().destroyPending()) out.push_back(name);
    return out;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  // Returns void, as ASSERT_ and FAIL need; they leave only this function, and Story then ends the
  // run. A missing argument makes at() throw, which GoogleTest reports as a failure.
  void Step(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    ASSERT_FALSE(w.empty());
    const std::string& verb = w[0];
    // Everything after the verb. The stack steps compare it in the order written; `shown` and
    // `loaded` sort it first, so a story may list their names in any order.
    const std::vector<std::string> rest(w.begin() + 1, w.end());
    if (verb == "show") {
      ui().ShowPanel(w.at(1), w.size() > 2 ? std::stof(w[2]) : 0);
    } else if (verb == "hide") {
      // Only the exact word `destroy` destroys; any other word in its place counts as keep.
      ui().HidePanel(w.at(1), w.at(2) == "destroy", w.size() > 3 ? std::stof(w[3]) : 0);
    } else if (verb == "setshow") {
      // Takes the panel from the registry and shows it without a push, so a story can make a
      // covered layer active while the stack stays as it is.
      ui().SetPanelShow(*ui().CurScenePanel().at(w.at(1)));
    } else if (verb == "des") {
      ui().DesPanel(w.at(1));
    } else if (verb == "dropbut") {
      ui().DropPopupsBut(w.at(1));
    } else if (verb == "scale") {
      // At 0.5 a delay of 1 s needs 120 frames instead of 60. The world is new for each story, so
      // the scale doesn't carry over.
      world.time().timeScale = std::stof(w.at(1));
    } else if (verb == "frames") {
      for (int i = std::stoi(w.at(1)); i > 0; --i) world.Frame(1.0f / 60.0f);
    } else if (verb == "layers") {
      EXPECT_EQ(ui().LayerList(), rest);
    } else if (verb == "pops") {
      EXPECT_EQ(ui().PopList(), rest);
    } else if (verb == "shown") {
      EXPECT_EQ(Shown(), Sorted(rest));
    } else if (verb == "loaded") {
      EXPECT_EQ(Loaded(), Sorted(rest));
    } else if (verb == "front") {
      // The count is unsigned, so `childCount() - 1` would wrap round on a canvas without
      // children; that case has to stop here.
      ASSERT_GT(canvas->childCount(), 0u);
      EXPECT_EQ(canvas->child(canvas->childCount() - 1)->name(), w.at(1));
    } else {
      // A misspelt verb fails the story, where skipping it would drop a check in silence.
      FAIL() << "unknown step " << line;
    }
  }

  testsupport::TempAssets overlay;  // in front of the panel fixtures
  testsupport::TempAssets data;
  engine::World world;
  engine::SceneObject* canvas = nullptr;
};

TEST_P(PanelStackTest, Story) {
  for (const std::string& line : GetParam().steps) {
    // Adds the step's text to a failure inside Step(), which on its own would point at a line
    // shared by all stories.
    SCOPED_TRACE(line);
    Step(line);
    // A fatal failure in Step() returns from Step() alone. Without this check the story would go
    // on from a state that no longer fits it; a failed EXPECT_ lets it continue.
    if (HasFatalFailure()) return;
  }
}

// Delays are tested from both sides. A 1 s delay is 60 frames: 54 frames (0.9 s) are too few, and
// 12 more (1.1 s) are enough. For 0.6 s, 1 + 30 frames are too few and 6 more pass the 36 needed.
// At half scale 1 s takes 120 frames: 114 don't reach it and 126 do. A bare `shown`, `loaded`,
// `layers` or `pops` checks that there are none.
const StackCase kCases[] = {
    {"LayerOverLayerHidesTheOneBelow", {"show L1", "show L2", "layers L1 L2", "shown L2", "loaded L1 L2", "front L2"}},
    {"HidingTheTopLayerDestroysItAndShowsTheOneBelow",
     {"show L1", "show L2", "hide L2 keep", "layers L1", "shown L1", "frames 1", "loaded L1", "front L1"}},
    {"PopOverLayerHidesNoLayer", {"show L1", "show P1", "layers L1", "pops P1", "shown L1 P1", "front P1"}},
    {"LayerOverPopHidesNoPop", {"show P1", "show L1", "layers L1", "pops P1", "shown L1 P1", "front L1"}},
    {"HidingTheTopPopHidesItAndShowsThePopBelow",
     {"show P1", "show P2", "shown P2", "hide P2 keep", "pops P1", "shown P1", "frames 1", "loaded P1 P2"}},
    {"ShowingThePanelOnTopShowsItAgainAndPushesNothing",
     {"show L1", "show T", "front T", "show L1", "layers L1", "front L1", "shown L1 T"}},
    {"ShowingADeeperLayerPushesItTwice",
     {"show L1", "show L2", "show L1", "layers L1 L2 L1", "shown L1", "loaded L1 L2", "hide L1 keep", "layers L1 L2",
      "shown L2", "frames 1", "loaded L2"}},
    {"ADelayedShowOfANewLayerChangesTheStackAtOnceAndShowsItLater",
     {"show L1", "show L2 1", "layers L1 L2", "shown", "loaded L1 L2", "frames 54", "shown", "frames 12", "shown L2",
      "front L2"}},
    {"ASecondShowWithinTheDelayShowsAtOnceAndTheFirstStillBringsItToTheFront",
     {"show L2 1", "show L2", "shown L2", "show T", "front T", "frames 66", "front L2", "shown L2 T", "layers L2"}},
    {"ADelayedShowOfALoadedPanelIsAtOnce", {"show T", "hide T keep", "shown", "show T 5", "shown T"}},
    {"ADelayedShowOfAPanelDestroyedMeanwhileDoesNothing",
     {"show T 1", "loaded T", "des T", "frames 66", "shown", "loaded", "show T", "shown T"}},
    {"HidingTheTopPopWithADelayDestroysAtOnceAndShowsTheOneBelowLater",
     {"show P1", "show P2", "hide P2 destroy 0.6", "pops P1", "shown", "frames 1", "loaded P1", "frames 30", "shown",
      "frames 6", "shown P1"}},
    {"TheDelayedReShowShowsWhateverIsOnTopWhenItComesDue",
     {"show P1", "show P2", "hide P2 destroy 0.6", "show P3", "pops P1 P3", "frames 40", "shown P3", "pops P1 P3"}},
    {"ADelayedReShowRunsOnGameTime",
     {"scale 0.5", "show L1", "show L2", "hide L2 keep 1", "frames 114", "shown", "frames 12", "shown L1"}},
    {"HidingALayerNotOnTopHidesOrDestroysItOnlyAndAReShowFindsItGone",
     {"show L1", "show L2", "setshow L1", "shown L1 L2", "hide L1 keep", "layers L1 L2", "shown L2", "loaded L1 L2",
      "setshow L1", "hide L1 destroy", "layers L1 L2", "shown L2", "frames 1", "loaded L2", "hide L2 keep", "layers L1",
      "shown", "frames 1", "loaded"}},
    {"HidingAnInactivePanelChangesNothingEvenWithDestroy",
     {"show L1", "show L2", "hide L1 destroy", "layers L1 L2", "loaded L1 L2", "shown L2"}},
    {"AGoneTopIsPoppedByTheNextShow",
     {"show L1", "show L2", "des L2", "layers L1 L2", "show L3", "layers L1 L3", "shown L3", "frames 1",
      "loaded L1 L3"}},
    {"AMaskIsDestroyedOnHideWhateverTheFlag",
     {"show L1", "show M", "layers L1", "pops", "shown L1 M", "hide M keep", "shown L1", "frames 1", "loaded L1",
      "show M", "shown L1 M"}},
    {"ATitleTouchesNoStack", {"show T", "layers", "pops", "hide T keep", "shown", "loaded T", "show T", "shown T"}},
    {"APanelThatDestroysItselfLeavesAStaleEntryUntilDesPanel",
     {"show S", "hide S keep", "frames 1", "loaded", "show S", "shown", "loaded", "des S", "show S", "shown S",
      "loaded S"}},
    {"DroppingThePopUpsButTheTopOneLeavesNothingToComeBackWhenItGoes",
     {"show L1", "show P1", "show P2", "show P3", "dropbut P3", "pops P3", "shown L1 P3", "frames 1", "loaded L1 P3",
      "hide P3 destroy", "pops", "shown L1", "dropbut P1", "layers L1"}},
    {"ADestroyedPanelComesBackAsAFreshCopy",
     {"show P1", "hide P1 destroy", "frames 1", "loaded", "pops", "show P1", "shown P1", "pops P1"}},
};

// A story's name becomes part of the test name, so it may hold no spaces or punctuation and has to
// differ from the others.
INSTANTIATE_TEST_SUITE_P(Stories, PanelStackTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StackCase>& i) { return std::string(i.param.name); });

}  // namespace Orvane::PanelStackTest
