/*
 * Runs the panel manager against a small asset tree written to temporary directories and a world
 * that is stepped by hand. A panel needs both a template and a config asset, so the base fixture
 * writes them in pairs and the failure cases leave one out. The usual path is to make the tagged
 * canvas, call ShowPanel or HidePanel, step the world if a delay, transition or destruction has to
 * finish, then read the result from the manager's own map. Derived fixtures repeat one body with
 * and without a canvas, or over several delays and time scales. The last part covers the guide
 * panel, which closes itself on a pause event or a touch, through the event bus and the game
 * manager's move speed.
 */
#include "orvane/ui/ui_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/transition.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/timer_manager.h"
#include "orvane/game/game_input.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/ui/panels/guide_panel.h"
#include "tests/orvane/pause_recorder.h"
#include "tests/support/temp_assets.h"

namespace Orvane::UiManagerTest {

constexpr float kFrame = 1.0f / 60.0f;

/// Counts the hooks of the panel it sits on.
class PanelProbe : public engine::Component {
 public:
  // Goes up once per component instance, so a value still at 1 after a second show proves that the
  // panel was not built again.
  int created = 0;
  // Goes up on each activation, including the one during instantiation, so it runs ahead of the
  // number of shows.
  int enabled = 0;

 protected:
  void OnCreate() override { ++created; }
  void OnEnable() override { ++enabled; }
};

using testing::PauseRecorder;

// Searches every root and its whole subtree and does not test for activity, so a hidden duplicate
// of a panel is counted too.
std::size_t CountNamed(const engine::World& world, const std::string& name) {
  std::size_t n = 0;
  // Held in a std::function because the lambda has to call itself by name for the children.
  std::function<void(const engine::SceneObject&)> walk = [&](const engine::SceneObject& o) {
    if (o.name() == name) ++n;
    for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
  };
  for (std::size_t i = 0; i < world.rootCount(); ++i) walk(*world.root(i));
  return n;
}

// Base of the fixtures here: a world with its own assets and data directory. It makes no canvas,
// because some cases need to run without a tagged one.
class UIManagerTest : public ::testing::Test {
 protected:
  // Types are registered and assets written before a panel is asked for, since templates name
  // their components by the registered strings.
  UIManagerTest() : world({.assetRoots = {assets.root()}, .dataDir = data.root()}) {
    Orvane::RegisterTypes(world.types());
    world.types().Register<PanelProbe>("PanelProbe");
    // The template's own root name differs from the panel's: the instance is renamed.
    assets.Write("Prefabs/UI/TestPanel.prefab",
                 R"({"name": "Authored", "components": [{"type": "BasePanel"}, {"type": "PanelProbe"}],
                     "children": [{"name": "Body"}]})");
    assets.Write("Config/UI/TestPanel.asset", R"({"panelName": "TestPanel", "type": "Title"})");
    assets.Write("Prefabs/UI/OtherPanel.prefab", R"({"name": "OtherPanel", "components": [{"type": "BasePanel"}]})");
    assets.Write("Config/UI/OtherPanel.asset", R"({"panelName": "OtherPanel", "type": "Title"})");
    assets.Write("Prefabs/UI/GuidePanel.prefab",
                 R"({"name": "GuidePanel", "components": [{"type": "GuidePanel"}], "children": [{"name": "Tile"}]})");
    assets.Write("Config/UI/GuidePanel.asset", R"({"panelName": "GuidePanel", "type": "Title"})");
    // Two layers for the delayed hide: the lower one comes back after the hide's delay.
    assets.Write("Prefabs/UI/LowerLayer.prefab", R"({"name": "LowerLayer", "components": [{"type": "BasePanel"}]})");
    assets.Write("Config/UI/LowerLayer.asset", R"({"panelName": "LowerLayer", "type": "Layer"})");
    assets.Write("Prefabs/UI/UpperLayer.prefab", R"({"name": "UpperLayer", "components": [{"type": "BasePanel"}]})");
    assets.Write("Config/UI/UpperLayer.asset", R"({"panelName": "UpperLayer", "type": "Layer"})");
    // These flags are static and outlive the fixture's world, so they are cleared both here and in
    // the destructor; a test that sets them, like the touch test at the end, cannot affect the
    // next one.
    GameManager::isStart = false;
    GameManager::isMove = false;
  }
  ~UIManagerTest() override {
    GameManager::isStart = false;
    GameManager::isMove = false;
  }

  /// The UI root: tagged "Canvas", named otherwise, after an untagged decoy named "Canvas".
  engine::SceneObject& MakeCanvas() {
    // The decoy is created first, so a lookup by name would find it and put panels under the wrong
    // object; only a lookup by tag reaches the right root.
    world.CreateObject("Canvas");
    engine::SceneObject& root = world.CreateObject("UIRoot");
    root.SetTag("Canvas");
    return root;
  }

  UIManager& ui() { return UIManager::Instance(); }
  /// The registered panel's object while it lives (quiet, unlike GetPanelByName).
  engine::SceneObject* Panel(const std::string& name) {
    // Uses find rather than operator[], so asking for an unknown name adds no entry to the
    // manager's map. The stored handle gives null once the component is gone, which makes a
    // destroyed panel and one never shown look alike here.
    auto& panels = ui().CurScenePanel();
    auto it = panels.find(name);
    BasePanel* panel = it == panels.end() ? nullptr : it->second.get();
    return panel ? &panel->object() : nullptr;
  }

  // Both directories are declared before the world because its initializer reads their roots, and
  // members are destroyed in reverse order, so the world goes first.
  testsupport::TempAssets assets;
  testsupport::TempAssets data;
  engine::World world;
};

// ---- showing and hiding ----------------------------------------------------------------------

TEST_F(UIManagerTest, PopupsComeAndGoWithAScaleAndFadeWhileTheirStateChangesAtOnce) {
  // Two pop-ups and one layer with the same content, so that a difference in how they appear can
  // only come from the type in the config.
  for (const char* name : {"Card1", "Card2", "Screen"}) {
    const std::string type = name == std::string("Screen") ? "Layer" : "Pop";
    assets.Write(
        std::string("Prefabs/UI/") + name + ".prefab",
        std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", "sizeDelta": [600, 400]},
                     {"type": "Image", "color": "#203040"}, {"type": "BasePanel"}]})");
    assets.Write(std::string("Config/UI/") + name + ".asset",
                 std::string(R"({"panelName": ")") + name + R"(", "type": ")" + type + R"("})");
  }
  MakeCanvas().AddComponent<engine::ui::Canvas>();
  const engine::ui::Transitions& t = engine::ui::Transitions::Of(world);
  // Names of the elements now on their way in, in running order. An entry whose element no longer
  // lives is left out.
  const auto coming = [&] {
    std::vector<std::string> names;
    for (const auto& r : t.running())
      if (const engine::SceneObject* o = r.element.live()) names.push_back(o->name());
    return names;
  };

  ui().ShowPanel("Screen", 0);
  EXPECT_TRUE(coming().empty()) << "a layer just shows";
  ui().ShowPanel("Card1", 0);
  EXPECT_TRUE(ui().IsPanelShow("Card1")) << "shown from the start of its way in";
  EXPECT_EQ(coming(), std::vector<std::string>{"Card1"});
  // One frame passes so that the clock has moved on: a way in wrongly started again would then
  // carry a later start time than the one saved below.
  world.Frame(kFrame);
  const double start = t.running().front().start;
  ui().ShowPanel("Card1", 0);
  ASSERT_EQ(coming(), std::vector<std::string>{"Card1"});
  EXPECT_EQ(t.running().front().start, start) << "shown again while up: no second way in";
  // 0.25 s leaves a margin of 0.05 s over the 0.2 s transition, so rounding of frame times cannot
  // leave it still running.
  world.RunFor(0.25);
  EXPECT_TRUE(coming().empty()) << "its way in is over after 0.2 s";

  ui().ShowPanel("Card2", 0);
  EXPECT_FALSE(ui().IsPanelShow("Card1"));
  EXPECT_TRUE(t.fading().empty()) << "a pop-up covered by another just goes";
  EXPECT_EQ(coming(), std::vector<std::string>{"Card2"});

  // Unlike being covered by another pop-up, an explicit hide leaves a fading picture behind. The
  // picture stands apart from the panel, which is already gone from the map while the picture is
  // still drawn.
  ui().HidePanel("Card2", true, 0);
  EXPECT_EQ(Panel("Card2"), nullptr) << "gone from the start of its way out";
  ASSERT_EQ(t.fading().size(), 1u) << "its picture shrinks and fades";
  // The template has a RectTransform, an Image and a BasePanel, and only the Image draws anything.
  EXPECT_EQ(t.fading().front().picture.items.size(), 1u) << "its one image";
  EXPECT_EQ(coming(), std::vector<std::string>{"Card1"}) << "the one below comes back in";
  world.RunFor(0.25);
  EXPECT_TRUE(t.fading().empty());
  EXPECT_TRUE(coming().empty());

  // A pause holds game time (time scale 0): the pause's own pop-up still comes in.
  world.time().timeScale = 0;
  ui().ShowPanel("Card2", 0);
  EXPECT_EQ(coming(), std::vector<std::string>{"Card2"});
  // Counted in frames because game time stands still at scale 0: 15 frames of 1/60 s make 0.25 s,
  // again just past the 0.2 s needed.
  for (int i = 0; i < 15; ++i) world.Frame(kFrame);
  EXPECT_TRUE(coming().empty()) << "in after 0.2 s of frames";
  world.time().timeScale = 1;
}

// The parameter says whether a tagged canvas exists; without one, panels have to end up as roots
// of the world.
class ShowPlacementTest : public UIManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShowPlacementTest, APanelIsMadeOnceUnderTheCanvasAndShownAgainAsTheSameInstance) {
  const bool withCanvas = GetParam();
  // In the false case the only object called "Canvas" has no tag, so it must not be taken as the
  // parent.
  engine::SceneObject* canvas = withCanvas ? &MakeCanvas() : &world.CreateObject("Canvas");
  ASSERT_EQ(Panel("TestPanel"), nullptr);

  ui().ShowPanel("TestPanel", 0);
  engine::SceneObject* panel = Panel("TestPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "TestPanel");
  EXPECT_EQ(panel->parent(), withCanvas ? canvas : nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_NE(panel->Find("Body"), nullptr);
  PanelProbe* probe = panel->GetComponent<PanelProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->created, 1);

  // With false, a panel of type Title is only deactivated: it stays registered and the same object
  // serves the next show. A layer behaves differently, as the delayed hide test shows.
  ui().HidePanel("TestPanel", false, 0);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Panel("TestPanel"), panel);

  // Another panel is put on top first; otherwise TestPanel would already be the last sibling and
  // the index check below would prove nothing.
  ui().ShowPanel("OtherPanel", 0);
  ui().ShowPanel("TestPanel", 0);
  EXPECT_EQ(Panel("TestPanel"), panel);
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_EQ(probe->created, 1);
  // Enabled as the template is instantiated (before the manager hides it), then at each show.
  EXPECT_EQ(probe->enabled, 3);
  // Shown last, drawn on top of its siblings.
  const std::size_t siblings = withCanvas ? canvas->childCount() : world.rootCount();
  // Sibling indices start at 0, so the last of two panels under the canvas has index 1. Without a
  // canvas the roots are counted instead, the decoy among them.
  EXPECT_EQ(panel->siblingIndex(), siblings - 1);

  // Showing a panel that is already up must neither load a second copy nor hide the first. The
  // frame after it lets a pending creation or destruction settle before objects are counted.
  ui().ShowPanel("TestPanel", 0);  // already shown
  world.Frame(kFrame);
  EXPECT_EQ(CountNamed(world, "TestPanel"), 1u);
  // The template's authored name must not survive anywhere, which would betray an instance that
  // was made but not renamed.
  EXPECT_EQ(CountNamed(world, "Authored"), 0u);
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_EQ(probe->created, 1);
}

INSTANTIATE_TEST_SUITE_P(Roots, ShowPlacementTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "UnderCanvas" : "AsRoot"; });

// One delay paired with one time scale. The delay counts game seconds, so the same checks must
// hold whatever the scale is.
struct DelayCase {
  float delay;
  float timeScale;
};

// Lets GoogleTest print the case in readable form when it fails, instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const DelayCase& c) {
  return out << c.delay << " s at time scale " << c.timeScale;
}

class DelayTest : public UIManagerTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTest, ADelayedShowComesAfterThatManyGameSeconds) {
  const DelayCase& c = GetParam();
  MakeCanvas();
  // Set before the show, so that the whole wait runs at this scale.
  world.time().timeScale = c.timeScale;
  ui().ShowPanel("TestPanel", c.delay);
  // Loaded at once, waiting hidden under the canvas.
  engine::SceneObject* panel = Panel("TestPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  // The two runs bracket the due moment by 0.1 s on each side: with a delay of 0.5 the panel must
  // still be hidden at 0.4 and be up at 0.6.
  world.RunFor(c.delay - 0.1);
  EXPECT_FALSE(ui().IsPanelShow("TestPanel"));
  world.RunFor(0.2);
  EXPECT_EQ(Panel("TestPanel"), panel);
  EXPECT_TRUE(panel->activeInHierarchy());
  // The delayed step must activate the waiting instance, not load another.
  EXPECT_EQ(CountNamed(world, "TestPanel"), 1u);
}

TEST_P(DelayTest, ADelayedHideBringsTheLayerBelowBackAfterThatManyGameSeconds) {
  const DelayCase& c = GetParam();
  MakeCanvas();
  world.time().timeScale = c.timeScale;
  ui().ShowPanel("LowerLayer", 0);
  engine::SceneObject* lower = Panel("LowerLayer");
  ASSERT_NE(lower, nullptr);
  ui().ShowPanel("UpperLayer", 0);
  // Showing a layer over another deactivates the lower one but keeps it, and that kept instance is
  // what the end of this test expects back.
  EXPECT_FALSE(lower->activeSelf());
  // The top layer goes at once (a layer leaving the top is destroyed); the delay is the wait
  // before the one below shows again.
  ui().HidePanel("UpperLayer", false, c.delay);
  EXPECT_FALSE(ui().IsPanelShow("UpperLayer"));
  EXPECT_EQ(Panel("UpperLayer"), nullptr);
  world.RunFor(c.delay - 0.1);
  // Between the two layers there is a gap in which neither shows; the delay is spent there.
  EXPECT_FALSE(lower->activeSelf());
  EXPECT_EQ(CountNamed(world, "UpperLayer"), 0u);
  world.RunFor(0.2);
  EXPECT_TRUE(lower->activeSelf());
  EXPECT_EQ(Panel("LowerLayer"), lower);
}

// Scales below, at and above 1 are covered, so a wait measured in real time would come out early
// or late in some case.
INSTANTIATE_TEST_SUITE_P(Delays, DelayTest,
                         ::testing::Values(DelayCase{0.5f, 1}, DelayCase{1, 1}, DelayCase{1, 0.5f}, DelayCase{2, 2}));

// The delays are timer calls under their own tags: cancelling a tag drops its delayed step, and
// only that one.
TEST_F(UIManagerTest, DelayedShowsAndReShowsWaitUnderTheirOwnTimerTags) {
  MakeCanvas();
  TimerManager& timers = TimerManager::Instance();
  ui().ShowPanel("TestPanel", 1);
  // Cancels the tag of the re-show while only a show is waiting, so nothing should be lost. The
  // second half repeats the pattern with the roles exchanged.
  timers.CancelCountdown("PanelHideByInvoke");
  world.RunFor(1.1);
  EXPECT_TRUE(ui().IsPanelShow("TestPanel")) << "another tag leaves the delayed show alone";
  ui().ShowPanel("OtherPanel", 1);
  timers.CancelCountdown("PanelShowByInvoke");
  world.RunFor(1.1);
  EXPECT_FALSE(ui().IsPanelShow("OtherPanel")) << "its tag cancelled, the delayed show never comes";

  ui().ShowPanel("LowerLayer", 0);
  ui().ShowPanel("UpperLayer", 0);
  ui().HidePanel("UpperLayer", false, 1);
  timers.CancelCountdown("PanelShowByInvoke");
  world.RunFor(1.1);
  EXPECT_TRUE(ui().IsPanelShow("LowerLayer")) << "another tag leaves the delayed re-show alone";
  // The earlier hide destroyed the upper layer, so this loads it afresh and covers the lower one
  // again, restoring the starting point for the second cancel.
  ui().ShowPanel("UpperLayer", 0);
  ui().HidePanel("UpperLayer", false, 1);
  timers.CancelCountdown("PanelHideByInvoke");
  world.RunFor(1.1);
  EXPECT_FALSE(ui().IsPanelShow("LowerLayer")) << "its tag cancelled, the layer below stays hidden";
}

class MissingTemplateTest : public UIManagerTest, public ::testing::WithParamInterface<float> {};

// The parameter is the show's delay. Loading happens at the call and not when the delay ends, so a
// failed load must leave no timer step that logs or shows something later.
TEST_P(MissingTemplateTest, AMissingTemplateShowsNothingAndIsLoggedOnce) {
  assets.Write("Config/UI/NoSuchPanel.asset", R"({"panelName": "NoSuchPanel", "type": "Pop"})");
  MakeCanvas();
  // The manager is fetched once before roots are counted and logs captured, so anything its first
  // use creates or logs stays out of both.
  ui();
  const std::size_t roots = world.rootCount();
  engine::LogCapture logs;
  ui().ShowPanel("NoSuchPanel", GetParam());
  world.RunFor(GetParam() + 0.1);
  EXPECT_EQ(Panel("NoSuchPanel"), nullptr);
  EXPECT_EQ(world.rootCount(), roots);
  EXPECT_EQ(world.FindWithTag("Canvas")->childCount(), 0u);
  // Checked against all lines, not just errors, so a second message of any level fails the test
  // too.
  ASSERT_EQ(logs.Lines().size(), 1u);
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "Prefabs/UI/NoSuchPanel"), 1u);

  // Hiding a panel that never came is quiet.
  logs.Clear();
  ui().HidePanel("NoSuchPanel", true, 0);
  EXPECT_TRUE(logs.Lines().empty());
  // A failed show must not leave its name in the list of open pop-ups, where it would count as the
  // one on top.
  EXPECT_TRUE(ui().PopList().empty());
}

INSTANTIATE_TEST_SUITE_P(Delays, MissingTemplateTest, ::testing::Values(0.0f, 0.5f));

TEST_F(UIManagerTest, AMissingConfigShowsNothingIsLoggedOnceAndStaysMissing) {
  assets.Write("Prefabs/UI/NoConfig.prefab", R"({"name": "NoConfig", "components": [{"type": "BasePanel"}]})");
  MakeCanvas();
  ui();
  engine::LogCapture logs;
  ui().ShowPanel("NoConfig", 0);
  EXPECT_EQ(Panel("NoConfig"), nullptr);
  EXPECT_EQ(CountNamed(world, "NoConfig"), 0u) << "the template is not even loaded";
  ASSERT_EQ(logs.Lines().size(), 1u);
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "Config/UI/NoConfig"), 1u);
  EXPECT_TRUE(ui().ConfigDic().count("NoConfig"));
  // The failure is stored as an entry with a null value, which differs from having no entry: the
  // name was looked up and is not looked up again.
  EXPECT_EQ(ui().ConfigDic().at("NoConfig"), nullptr);

  // The missing result is remembered: a config that appears later is not seen, and it is quiet.
  logs.Clear();
  // The config now exists and the template always did, so only the remembered null can keep the
  // panel from showing.
  assets.Write("Config/UI/NoConfig.asset", R"({"panelName": "NoConfig", "type": "Pop"})");
  ui().ShowPanel("NoConfig", 0);
  EXPECT_EQ(Panel("NoConfig"), nullptr);
  EXPECT_TRUE(logs.Lines().empty());
}

TEST_F(UIManagerTest, ATemplateWithoutAPanelComponentIsLoggedAndLeavesNothing) {
  assets.Write("Prefabs/UI/Bare.prefab", R"({"name": "Bare"})");
  assets.Write("Config/UI/Bare.asset", R"({"panelName": "Bare", "type": "Layer"})");
  engine::SceneObject& canvas = MakeCanvas();
  ui();
  engine::LogCapture logs;
  ui().ShowPanel("Bare", 0);
  // The template loads, but without a BasePanel there is nothing to register, so the manager
  // reports it by its asset path.
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "Prefabs/UI/Bare"), 1u);
  EXPECT_TRUE(ui().CurScenePanel().empty());
  EXPECT_TRUE(ui().LayerList().empty());
  // Destruction is completed by a frame, so the rejected instance may still be a child of the
  // canvas until then.
  world.Frame(kFrame);
  EXPECT_EQ(canvas.childCount(), 0u);
}

TEST_F(UIManagerTest, ANameNeverShownIsNotShownAndItsLookupIsLogged) {
  MakeCanvas();
  engine::LogCapture logs;
  EXPECT_FALSE(ui().IsPanelShow("TestPanel"));
  // This lookup logs when it finds nothing, which is why the fixture's Panel helper reads the map
  // directly; IsPanelShow answers false without adding an error of its own.
  EXPECT_EQ(ui().GetPanelByName<BasePanel>("TestPanel"), nullptr);
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "GetPanel[TestPanel] is null"), 1u);

  ui().ShowPanel("TestPanel", 0);
  logs.Clear();
  BasePanel* panel = ui().GetPanelByName<BasePanel>("TestPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(&panel->object(), Panel("TestPanel"));
  EXPECT_TRUE(logs.Lines().empty());
  // IsPanelShow reads the panel's own flag, not its parents'.
  world.FindWithTag("Canvas")->SetActive(false);
  EXPECT_TRUE(ui().IsPanelShow("TestPanel"));
}

TEST_F(UIManagerTest, TheCanvasIsLookedUpAgainOnceItIsGone) {
  engine::SceneObject& first = MakeCanvas();
  EXPECT_EQ(ui().Canvas(), &first);
  // Destroy only marks the object, which still exists until the next frame. The lookup is
  // therefore tested twice, before that frame and after it, and must give the new root both times.
  world.Destroy(first);
  engine::SceneObject& second = world.CreateObject("Root2");
  second.SetTag("Canvas");
  EXPECT_EQ(ui().Canvas(), &second) << "one being destroyed is not the UI root any more";
  world.Frame(kFrame);
  EXPECT_EQ(ui().Canvas(), &second);
  ui().ShowPanel("TestPanel", 0);
  EXPECT_EQ(Panel("TestPanel")->parent(), &second);
}

// ---- child lookups ---------------------------------------------------------------------------

TEST_F(UIManagerTest, ChildLookupsFindByPathAddAMissingComponentAndLogAMissingChild) {
  MakeCanvas();
  assets.Write("Prefabs/UI/Deep.prefab", R"({"name": "Deep", "components": [{"type": "BasePanel"}],
      "children": [{"name": "A", "children": [{"name": "B", "components": [{"type": "PanelProbe"}]}]}]})");
  // This config leaves out panelName; the lookups below go by the name that was passed to
  // ShowPanel.
  assets.Write("Config/UI/Deep.asset", R"({"type": "Title"})");
  ui().ShowPanel("Deep", 0);
  BasePanel* panel = ui().GetPanelByName<BasePanel>("Deep");
  ASSERT_NE(panel, nullptr);
  engine::SceneObject* a = panel->GetChildTransform("A");
  ASSERT_NE(a, nullptr);
  engine::SceneObject* b = panel->GetChildTransform("A/B");
  ASSERT_NE(b, nullptr);
  // With a second argument the path starts at that object, so "B" is found below "A"; without it
  // the path starts at the panel, where "B" is not a direct child.
  EXPECT_EQ(panel->GetChildTransform("B", a), b);
  EXPECT_EQ(panel->GetChildTransform("B"), nullptr) << "paths are relative to the root given";

  engine::LogCapture logs;
  PanelProbe* existing = b->GetComponent<PanelProbe>();
  EXPECT_EQ(panel->GetChildComponent<PanelProbe>("A/B"), existing);
  // A component that is already there is returned as it is. The count guards against adding a
  // second one beside it.
  EXPECT_EQ(b->componentCount(), 1u);
  PanelProbe* added = panel->GetChildComponent<PanelProbe>("A");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(&added->object(), a);
  EXPECT_EQ(added->created, 1) << "added to an active child, so created at once";
  EXPECT_TRUE(logs.Lines().empty());

  // Only a missing component is added; a missing object on the path is not created, so the result
  // is null and one error is logged.
  EXPECT_EQ(panel->GetChildComponent<PanelProbe>("A/Nope"), nullptr);
  ASSERT_EQ(logs.Lines().size(), 1u);
  EXPECT_EQ(logs.Lines()[0].level, engine::LogLevel::Error);
  EXPECT_EQ(logs.Lines()[0].text, "GameObject:A/Nope  By want to GetComponent is Null");

  logs.Clear();
  // Sent to a plain BasePanel, so this reaches the default handler, which does no more than log at
  // info level.
  panel->ReceiveMsg(engine::Value{});
  EXPECT_EQ(logs.Count(engine::LogLevel::Info, "子类中没有重写"), 1u);
}

// ---- the guide panel -------------------------------------------------------------------------

class GuidePanelTest : public UIManagerTest {
 protected:
  // The canvas is made here so that each guide test starts with a UI root.
  GuidePanelTest() { MakeCanvas(); }
  ~GuidePanelTest() override {
    for (PauseRecorder* r : registered) EventBus::Instance().UnRegister(*r);
  }

  /// Shows the guide; its panel component.
  GuidePanel& ShowGuide() {
    ui().ShowPanel("GuidePanel", 0);
    engine::SceneObject* panel = Panel("GuidePanel");
    EXPECT_NE(panel, nullptr);
    GuidePanel* guide = panel ? panel->GetComponent<GuidePanel>() : nullptr;
    EXPECT_NE(guide, nullptr);
    return *guide;
  }
  void Listen(PauseRecorder& r) {
    EventBus::Instance().Register(r);
    registered.push_back(&r);
  }
  // Asks by type, so it tells whether some guide panel is registered on the bus, not which one.
  static bool GuideListens() { return EventBus::Instance().IsRegister<GuidePanel>(); }

  std::vector<PauseRecorder*> registered;
};

TEST_F(GuidePanelTest, TheGuideListensToTheBusOnlyWhileShown) {
  EXPECT_FALSE(GuideListens());
  GuidePanel& guide = ShowGuide();
  EXPECT_TRUE(guide.isActiveAndEnabled());
  EXPECT_TRUE(GuideListens());

  ui().HidePanel("GuidePanel", false, 0);
  EXPECT_FALSE(GuideListens());
  // Hidden, it lets a pause go by: the speed the character set stays.
  GameManager::Instance().SetMoveSpeed(0);
  // A guide still listening would set the speed back to 1, so the speed staying at 0 shows that
  // the event did not reach it.
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
  EXPECT_EQ(GameManager::Instance().MoveSpeed(), 0);

  ShowGuide();
  EXPECT_TRUE(GuideListens());
}

// The parameter is the role state sent with the pause; the guide must close in the same way
// whatever it is.
class GuideCloseTest : public GuidePanelTest, public ::testing::WithParamInterface<RoleState> {};

TEST_P(GuideCloseTest, APauseClosesTheGuideInsideTheDeliveryWithoutDisturbingOtherHandlers) {
  const RoleState payload = GetParam();
  // One recorder registers before the guide and one after it. The guide unregisters while the
  // event is being delivered, and a list that shifted under the loop would make a neighbour miss
  // the event or get it twice.
  PauseRecorder before, after;
  Listen(before);
  GuidePanel& guide = ShowGuide();
  Listen(after);
  engine::SceneObject& panel = guide.object();
  engine::SceneObject* tile = panel.Find("Tile");
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(tile->activeSelf());
  GameManager::Instance().SetMoveSpeed(0);  // the character holds the track while the guide shows
  // Counts how often the guide runs the callback handed to it, which should happen once over two
  // closings.
  int calls = 0;
  guide.InitCallback([&] { ++calls; });

  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, payload);
  EXPECT_FALSE(tile->activeSelf());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(GameManager::Instance().MoveSpeed(), 1);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(Panel("GuidePanel"), &panel);  // hidden, not destroyed
  EXPECT_FALSE(GuideListens());
  // Comparing whole vectors checks both the payload and that it arrived exactly once.
  EXPECT_EQ(before.got, std::vector<RoleState>{payload});
  EXPECT_EQ(after.got, std::vector<RoleState>{payload});

  // The next showing is the same instance; its Tile stays hidden and the callback was used up.
  EXPECT_EQ(&ShowGuide(), &guide);
  EXPECT_FALSE(tile->activeSelf());
  // The speed is put back to 0 so that the second closing has something to change; otherwise the 1
  // left by the first would satisfy the check.
  GameManager::Instance().SetMoveSpeed(0);
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, payload);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(GameManager::Instance().MoveSpeed(), 1);
  EXPECT_FALSE(panel.activeSelf());
  // Two posts, two deliveries each: the guide's leaving and returning to the bus has cost the
  // other handlers nothing.
  EXPECT_EQ(before.got.size(), 2u);
  EXPECT_EQ(after.got.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Payloads, GuideCloseTest,
                         ::testing::Values(RoleState::Normal, RoleState::Death, RoleState::Resurgence),
                         [](const ::testing::TestParamInfo<RoleState>& i) {
                           switch (i.param) {
                             case RoleState::Normal: return "Normal";
                             case RoleState::Death: return "Death";
                             case RoleState::Resurgence: return "Resurgence";
                           }
                           // Reached only by a value outside the listed states; it gives every
                           // path a return, and the result becomes part of the test's name.
                           return "Other";
                         });

TEST_F(GuidePanelTest, ATouchDuringTheRunClosesTheGuideAndLetsTheTrackMove) {
  // The input surface sits under the tagged canvas like the guide, and it is created first, so the
  // guide comes after it among the siblings.
  engine::SceneObject& surface = world.CreateObject("GameInput", world.FindWithTag("Canvas"));
  surface.AddComponent<GameInput>();
  // Both flags say that a run is under way and moving, so the touch is handled as play input and
  // the later change of isMove can be seen.
  GameManager::isStart = true;
  GameManager::isMove = true;
  GuidePanel& guide = ShowGuide();
  GameManager::Instance().SetMoveSpeed(0);

  world.input().QueuePointer({engine::PointerPhase::Down, {540, 960}});  // on the game screen
  // A frame of zero length delivers the queued touch without letting any game time pass, so the
  // closing cannot be the work of a timer.
  world.Frame(0);
  EXPECT_FALSE(guide.object().activeSelf());
  EXPECT_FALSE(guide.object().Find("Tile")->activeSelf());
  EXPECT_EQ(GameManager::Instance().MoveSpeed(), 1);
  EXPECT_FALSE(GameManager::isMove);  // the finger holds the run

  // The finger is still down, as no Up was queued; a held touch must not bring the guide back on a
  // later frame.
  world.Frame(kFrame);
  EXPECT_FALSE(guide.object().activeSelf());
}

}  // namespace Orvane::UiManagerTest
