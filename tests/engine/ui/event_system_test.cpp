/*
 * Sends pointer and text input through the event system and checks who receives it: the element
 * that is hit, a parent it bubbles to, or the fallback handlers that stand for the game. Most
 * tests queue events in canvas units and run a frame, which dispatches them in order, then compare
 * what the handlers noted. The fixtures build the element tree in their constructors, and
 * PointerRules also shares one log, a click counter and a game surface among its tests. The tests
 * of authored calls in template files build worlds of their own instead.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/ui/button.h"
#include "engine/ui/gestures.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/persistent_calls.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::PointerPhase;
using engine::Vec2;

/// Notes every pointer event it receives as "<object>:<event>".
class Recorder : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  // Holds a reference, not a copy, so the caller's log has to live for as long as this component
  // may receive events.
  explicit Recorder(std::vector<std::string>& log) : log_(log) {}
  void OnPointerDown(const engine::PointerEventData&) override { Note("down"); }
  void OnPointerUp(const engine::PointerEventData&) override { Note("up"); }
  void OnPointerClick(const engine::PointerEventData&) override { Note("click"); }
  void OnBeginDrag(const engine::PointerEventData&) override { Note("begin"); }
  void OnDrag(const engine::PointerEventData&) override { Note("drag"); }
  void OnEndDrag(const engine::PointerEventData&) override { Note("end"); }

 private:
  void Note(const char* what) { log_.push_back(object().name() + ":" + what); }
  std::vector<std::string>& log_;
};

/// A fallback handler, as the game's touch surface.
class GameSurface : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  std::vector<std::string> got;
  void OnPointerDown(const engine::PointerEventData&) override { got.push_back("down"); }
  void OnPointerUp(const engine::PointerEventData&) override { got.push_back("up"); }

 protected:
  // Registration follows the enabled state, so a test takes the surface out of play with
  // SetEnabled(false) and gives the fallbacks their order by the order in which it creates them.
  void OnEnable() override { engine::ui::EventSystem::Of(world()).AddFallback(*this); }
  void OnDisable() override { engine::ui::EventSystem::Of(world()).RemoveFallback(*this); }
};

// ---- hit testing ---------------------------------------------------------------------------

class HitTest : public uitest::UiTest {
 protected:
  // Siblings made later lie on top, so Back, made first, is what a point falls through to.
  // Positions are centres, and a child's counts from its parent's lower left corner: Row at (100,
  // 250) in the viewport that starts at (200, 1000) is centred on (300, 1250). Passing false as
  // the last argument leaves the element without an image.
  HitTest() {
    Element("Back", {540, 960}, {1000, 1800});  // x 40..1040, y 60..1860
    Element("A", {300, 300}, {200, 200});       // x 200..400
    Element("B", {380, 300}, {200, 200});       // x 280..480, above A where they overlap
    Element("Label", {450, 300}, {100, 100}, nullptr, false).AddComponent<engine::ui::Text>();
    Element("Glass", {700, 300}, {100, 100}).GetComponent<engine::ui::Image>()->SetColor({1, 1, 1, 0});
    Element("Ghost", {700, 500}, {100, 100}).GetComponent<engine::ui::Image>()->SetRaycastTarget(false);
    // The parent has no image of its own, so the case at (300, 700) depends on the child: it must
    // vanish because its parent is inactive.
    engine::SceneObject& hidden = Element("Hidden", {300, 700}, {200, 200}, nullptr, false);
    Element("HiddenChild", {100, 100}, {200, 200}, &hidden);
    hidden.SetActive(false);
    Element("DisabledImage", {700, 700}, {100, 100}).GetComponent<engine::ui::Image>()->SetEnabled(false);
    engine::SceneObject& view = Element("Viewport", {300, 1100}, {200, 200});  // y 1000..1200
    view.AddComponent<engine::ui::Mask>();
    Element("Row", {100, 250}, {200, 200}, &view);  // y 1150..1350, half outside the mask
    engine::SceneObject& card = Element("Card", {700, 1100}, {200, 200});
    Element("Icon", {100, 100}, {50, 50}, &card);
    engine::SceneObject& off = Element("OffMask", {700, 1500}, {200, 200});
    off.AddComponent<engine::ui::Mask>().SetEnabled(false);
    Element("Spill", {100, 250}, {200, 200}, &off);  // y 1550..1750: outside, but the mask is off
  }
};

struct HitCase {
  const char* label;
  Vec2 at;  // canvas units
  const char* hit;
};

std::ostream& operator<<(std::ostream& out, const HitCase& c) { return out << c.label; }

class HitTable : public HitTest, public ::testing::WithParamInterface<HitCase> {};

// Each case runs on a freshly built tree, since googletest constructs the fixture anew for every
// parameter.
TEST_P(HitTable, ADownHitsTheTopmostActiveHitTestedElement) {
  EXPECT_EQ(HitName(GetParam().at), GetParam().hit) << GetParam().label;
}

// (350, 300) lies in A's 200..400 and in B's 280..480, so the order decides. (300, 1300) lies in
// Row's 1150..1350 but above the mask's top edge at 1200, so it falls to Back. (1040, 1860) is
// exactly Back's upper right corner and misses, because a rectangle includes its left and bottom
// edges but not the other two.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTable,
    ::testing::Values(HitCase{"only the earlier sibling there", {220, 300}, "A"},
                      HitCase{"the later sibling is on top", {350, 300}, "B"},
                      HitCase{"a label is not hit-tested: the element below is", {450, 300}, "B"},
                      HitCase{"a fully transparent image is still hit", {700, 300}, "Glass"},
                      HitCase{"an image with the hit test off lets the pointer through", {700, 500}, "Back"},
                      HitCase{"an inactive parent hides its children", {300, 700}, "Back"},
                      HitCase{"a disabled image is not hit", {700, 700}, "Back"},
                      HitCase{"inside a mask and its child", {300, 1180}, "Row"},
                      HitCase{"inside the mask only", {300, 1050}, "Viewport"},
                      HitCase{"a child outside its mask is not hit", {300, 1300}, "Back"},
                      HitCase{"a child is above its parent", {700, 1100}, "Icon"},
                      HitCase{"beside the child, the parent", {620, 1020}, "Card"},
                      HitCase{"a disabled mask clips nothing", {700, 1700}, "Spill"},
                      HitCase{"nothing there", {20, 20}, ""},
                      HitCase{"the right and top edges are outside", {1040, 1860}, ""}));

TEST_F(HitTest, AHigherCanvasIsAboveAndTheScreenMapsToCanvasUnits) {
  engine::SceneObject& top = world.CreateObject("Overlay");
  auto& overlay = top.AddComponent<engine::ui::Canvas>();
  overlay.sortingOrder = 1;
  // The popup spans 250..350, so (300, 300) hits it, while (220, 300) passes beside it and reaches
  // the lower canvas. The overlay canvas itself blocks nothing.
  Element("Popup", {300, 300}, {100, 100}, &top);
  EXPECT_EQ(HitName({300, 300}), "Popup");
  EXPECT_EQ(HitName({220, 300}), "A");

  // A screen twice the reference size: the same element sits at twice the pixels.
  world.platform().screen = {2160, 3840};
  world.Frame(uitest::kFrame);  // canvases refresh in the UI phase
  EXPECT_EQ(canvas->scaleFactor(), 2);
  // Raycast takes screen pixels with y from the top: canvas point (220, 300) at scale 2 is (440,
  // 600) from the bottom, so 3840 - 600 from the top. The popup starts at pixel 500 and is not in
  // the way.
  engine::SceneObject* hit = events().Raycast({440, 3840 - 600});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name(), "A");
}

// ---- pointer rules -------------------------------------------------------------------------

class PointerRules : public uitest::UiTest {
 protected:
  // The recorder sits on the button's parent, so an entry in the log during a press on the button
  // means that the event bubbled past it. What no element takes ends up at the surface.
  PointerRules() {
    row = &Element("Row", {540, 960}, {800, 400});  // x 140..940, y 760..1160
    row->AddComponent<Recorder>(log);
    button = &Element("Btn", {200, 200}, {200, 200}, row);  // canvas x 240..440, y 860..1060
    btn = &button->AddComponent<engine::ui::Button>();
    btn->onClick.AddListener([this] { ++clicks; });
    surface = &world.CreateObject("Surface").AddComponent<GameSurface>();
  }
  static constexpr Vec2 kOnButton{340, 960};
  // Inside the row's 140..940 but right of the button's 240..440.
  static constexpr Vec2 kOnRow{800, 960};
  static constexpr Vec2 kOnNothing{40, 40};

  std::vector<std::string> log;
  engine::SceneObject* row = nullptr;
  engine::SceneObject* button = nullptr;
  engine::ui::Button* btn = nullptr;
  GameSurface* surface = nullptr;
  int clicks = 0;
};

TEST_F(PointerRules, ADownAndAnUpOnTheSameButtonClickIt) {
  Queue(PointerPhase::Down, kOnButton);
  world.Frame(uitest::kFrame);
  EXPECT_EQ(btn->visualState(), engine::ui::SelectionState::Pressed);
  // The up is 50 pixels from the down, further than the drag threshold, but no move was queued, so
  // no drag begins and the click still counts.
  Queue(PointerPhase::Up, {kOnButton.x + 50, kOnButton.y});  // still on the button
  world.Frame(uitest::kFrame);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(btn->visualState(), engine::ui::SelectionState::Normal);
  EXPECT_TRUE(log.empty()) << "the button handled it; nothing bubbled to the row";
  EXPECT_TRUE(surface->got.empty());
}

TEST_F(PointerRules, TheUpGoesToWhatTookTheDownAndAClickNeedsBothOnIt) {
  Queue(PointerPhase::Down, kOnButton);
  // Both events run in the same frame, one after the other in the order they were queued.
  Queue(PointerPhase::Up, kOnRow);  // slid off the button
  world.Frame(uitest::kFrame);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(btn->pressed());
  EXPECT_TRUE(log.empty());

  Queue(PointerPhase::Down, kOnRow);
  Queue(PointerPhase::Up, kOnButton);  // slid onto the button
  world.Frame(uitest::kFrame);
  EXPECT_EQ(clicks, 0);
  // The button is a child of the row, but the up landed on the button's own handler, not the
  // row's, so the row gets its up without a click.
  EXPECT_EQ(log, (std::vector<std::string>{"Row:down", "Row:up"}));
}

TEST_F(PointerRules, ANonInteractableButtonTakesThePointerAndDoesNothing) {
  btn->SetInteractable(false);
  // The state changes at once, without a frame in between.
  EXPECT_EQ(btn->visualState(), engine::ui::SelectionState::Disabled);
  Tap(kOnButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(log.empty()) << "it does not bubble on past the button";
  EXPECT_EQ(btn->visualState(), engine::ui::SelectionState::Disabled);
  EXPECT_EQ(events().Raycast(Screen(kOnButton)), button);
}

TEST_F(PointerRules, ADisabledButtonTakesNoClickAndThePointerBubblesPastIt) {
  // Only the Button component is off. The image on the same object is still hit, and the search
  // for a handler goes on from there to the parent. A button that is merely not interactable stays
  // a handler and stops that search.
  btn->SetEnabled(false);
  Tap(kOnButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"Row:down", "Row:up", "Row:click"}));
  EXPECT_EQ(btn->visualState(), engine::ui::SelectionState::Normal) << "drawn as a plain image";
}

TEST_F(PointerRules, APointerNoElementTakesGoesToTheGameUpIncluded) {
  Queue(PointerPhase::Down, kOnNothing);
  // The surface took the down, so it gets this up as well, although a button lies under the
  // pointer; the button sees neither event.
  Queue(PointerPhase::Up, kOnButton);
  world.Frame(uitest::kFrame);
  EXPECT_EQ(surface->got, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(clicks, 0);

  Tap(kOnButton);  // and a touch on the UI never reaches the game
  EXPECT_EQ(surface->got.size(), 2u);
  EXPECT_EQ(clicks, 1);

  // Disabling the surface removes it from the fallbacks, so the next tap reaches nobody and the
  // count stays at 2.
  surface->SetEnabled(false);
  Tap(kOnNothing);
  EXPECT_EQ(surface->got.size(), 2u);
}

// A fallback handler that, at its first down, disables `off`, adds a fallback handler and ends
// the press itself by dispatching its up: the fallbacks change while they are walked, twice over.
class EndsItsPress : public GameSurface {
 public:
  GameSurface* off = nullptr;
  // Also marks that the first down is over: while it is null, the next down makes the changes.
  GameSurface* added = nullptr;
  void OnPointerDown(const engine::PointerEventData& e) override {
    GameSurface::OnPointerDown(e);
    // From the second down on, this behaves like a plain GameSurface; without the return, every
    // press would add another handler and end itself.
    if (added) return;
    off->SetEnabled(false);
    added = &world().CreateObject("Added").AddComponent<GameSurface>();
    // The same pointer id makes this the up of the press that is being delivered right now, so the
    // up's walk runs nested inside the down's walk.
    engine::ui::EventSystem::Of(world()).Dispatch({PointerPhase::Up, e.position, e.pointerId});
  }
};

TEST_F(PointerRules, AFallbackHandlerMayChangeTheFallbacksAndDispatchWhileTheyAreWalked) {
  // Leaves only the three handlers made here, which are walked in the order of their creation.
  surface->SetEnabled(false);
  auto& first = world.CreateObject("First").AddComponent<EndsItsPress>();
  auto& second = world.CreateObject("Second").AddComponent<GameSurface>();
  auto& third = world.CreateObject("Third").AddComponent<GameSurface>();
  first.off = &second;
  Queue(PointerPhase::Down, kOnNothing);
  world.Frame(uitest::kFrame);
  using Got = std::vector<std::string>;
  // The down reaches the first handler, whose nested up walks first, third and added. Then the
  // down's walk goes on: second is disabled and skipped, third gets its down, and added is left
  // out because it joined after that walk began.
  EXPECT_EQ(first.got, (Got{"down", "up"}));
  EXPECT_EQ(second.got, Got{}) << "disabled before its turn";
  EXPECT_EQ(third.got, (Got{"up", "down"})) << "the up inside the first's down, then its own down";
  ASSERT_NE(first.added, nullptr);
  EXPECT_EQ(first.added->got, (Got{"up"})) << "added during the down: only in the walk of the up";
  Queue(PointerPhase::Down, kOnNothing);
  Queue(PointerPhase::Up, kOnNothing);
  world.Frame(uitest::kFrame);
  // There is no extra up before the second down, because the nested up had already closed the
  // first press.
  EXPECT_EQ(third.got, (Got{"up", "down", "down", "up"}));
  EXPECT_EQ(first.added->got, (Got{"up", "down", "up"}));
}

TEST_F(PointerRules, ADragPastTheThresholdGoesToTheDragHandlerAndCancelsTheClick) {
  Queue(PointerPhase::Down, kOnButton);
  Queue(PointerPhase::Move, {kOnButton.x, kOnButton.y + 6});  // under the 10-pixel threshold
  world.Frame(uitest::kFrame);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(btn->pressed());

  // Passing the threshold delivers the begin and a drag from this one move; the next move adds
  // only a drag. The button handles no drags, so they bubble to the row.
  Queue(PointerPhase::Move, {kOnButton.x, kOnButton.y + 30});
  Queue(PointerPhase::Move, {kOnButton.x, kOnButton.y + 60});
  world.Frame(uitest::kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"Row:begin", "Row:drag", "Row:drag"}));
  // At 960 + 60 = 1020 the pointer is still inside the button, which reaches up to 1060, so it is
  // the drag and not leaving the button that releases it.
  EXPECT_FALSE(btn->pressed()) << "the button let go when the drag began";

  // The up is back where the down was, and still there is no click: a press that became a drag
  // cannot turn into a click again.
  Queue(PointerPhase::Up, kOnButton);
  world.Frame(uitest::kFrame);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log.back(), "Row:end");
}

TEST_F(PointerRules, PointersAreTrackedApart) {
  Queue(PointerPhase::Down, kOnButton, 1);
  Queue(PointerPhase::Down, kOnNothing, 2);
  // Ends only pointer 2's press; pointer 1 keeps holding the button and clicks it in a later
  // frame.
  Queue(PointerPhase::Up, kOnNothing, 2);
  world.Frame(uitest::kFrame);
  EXPECT_TRUE(events().IsPressed(1));
  EXPECT_FALSE(events().IsPressed(2));
  EXPECT_EQ(surface->got, (std::vector<std::string>{"down", "up"}));
  Queue(PointerPhase::Up, kOnButton, 1);
  world.Frame(uitest::kFrame);
  EXPECT_EQ(clicks, 1);
}

// A backend may lose an up (a window losing the mouse, a touch cancelled): the pointer's next
// down ends the press it left open with that up, at the new down's place, before the new press.
TEST_F(PointerRules, ASecondDownEndsTheFirstPressBeforeIt) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* name;
    Vec2 first, second;
    bool dragFirst;        // the first press dragged past the threshold
    Log row;               // the row's events after the second down and the up
    Log game;              // the game surface's
    int clicks;            // the button's
  };
  // In the first case the button's press is ended by an up on the row, so it gives no click, and
  // the row then has a complete press of its own. In "the game twice" the first up is the one
  // supplied by the second down. An open drag gets its end the same way, before the game sees its
  // down.
  const Case cases[] = {
      {"the button, then the row", kOnButton, kOnRow, false, {"Row:down", "Row:up", "Row:click"}, {}, 0},
      {"the button, then the game", kOnButton, kOnNothing, false, {}, {"down", "up"}, 0},
      {"the game, then the button", kOnNothing, kOnButton, false, {}, {"down", "up"}, 1},
      {"the game twice", kOnNothing, kOnNothing, false, {}, {"down", "up", "down", "up"}, 0},
      {"a drag of the row, then the game",
       kOnButton,
       kOnNothing,
       true,
       {"Row:begin", "Row:drag", "Row:end"},
       {"down", "up"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the fixture's one tree, so the notes of the case before have to go first.
    log.clear();
    surface->got.clear();
    clicks = 0;
    Queue(PointerPhase::Down, c.first);
    if (c.dragFirst) Queue(PointerPhase::Move, {c.first.x, c.first.y + 40});
    world.Frame(uitest::kFrame);
    Queue(PointerPhase::Down, c.second);  // no up in between
    world.Frame(uitest::kFrame);
    // Worked out from the second position alone: whatever the first press held must be released by
    // now.
    const bool onButton = c.second.x == kOnButton.x && c.second.y == kOnButton.y;
    EXPECT_EQ(btn->pressed(), onButton) << "the first press ended; only a second one there holds it";
    EXPECT_TRUE(events().IsPressed(0)) << "the second press holds";
    Queue(PointerPhase::Up, c.second);
    world.Frame(uitest::kFrame);
    EXPECT_FALSE(events().IsPressed(0));
    EXPECT_EQ(log, c.row);
    EXPECT_EQ(surface->got, c.game);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(PointerRules, AThrowingListenerIsLoggedAndTheOthersStillRun) {
  // Listeners run in the order they were added, so this one throws between the fixture's counter
  // and the one below; both counters must still reach 1.
  btn->onClick.AddListener([] { throw std::runtime_error("boom"); });
  int after = 0;
  btn->onClick.AddListener([&] { ++after; });
  engine::LogCapture logs;
  Tap(kOnButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "Exception in onClick listener of 'Btn' (Button): boom"), 1u);
}

TEST_F(PointerRules, ListenersAreRemovedOneByOneOrAllAtOnceAlsoWhileClicking) {
  int second = 0;
  // Declared before the listener because the id is known only once AddListener has returned. The
  // lambda captures it by reference and reads it at the click.
  engine::ui::ListenerId self = 0;
  self = btn->onClick.AddListener([&] { btn->onClick.RemoveListener(self); });
  btn->onClick.AddListener([&] { ++second; });
  Tap(kOnButton);
  Tap(kOnButton);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(second, 2);
  // What is left is the fixture's counter and the second one. Removing a listener during the walk
  // must not make the walk skip the next one, hence second is 2 after two taps.
  EXPECT_EQ(btn->onClick.listenerCount(), 2u);

  btn->onClick.AddListener([&] { btn->onClick.RemoveAllListeners(); });
  btn->onClick.AddListener([&] { ++second; });  // removed by the one before it in the same click
  Tap(kOnButton);
  // The third click adds one through the earlier listener; the last listener would have made it 4,
  // but it was removed before its turn.
  EXPECT_EQ(second, 3);
  EXPECT_EQ(btn->onClick.listenerCount(), 0u);
}

TEST_F(PointerRules, AClickThatDestroysItsButtonEndsCleanly) {
  // Destroying the row takes the button with it, while the button's own click is still running.
  btn->onClick.AddListener([this] { world.Destroy(*row); });
  Tap(kOnButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(world.Find("Row"), nullptr);
  Tap(kOnButton);  // nothing there any more: the game gets it
  EXPECT_EQ(surface->got, (std::vector<std::string>{"down", "up"}));
}

TEST_F(PointerRules, AuthoredCallsRunBeforeTheListenersAndReachMethodsByName) {
  struct Receiver : engine::Component {
    std::vector<std::string>* log = nullptr;
    void Open() { log->push_back("Open"); }
    void Amount(int n) { log->push_back("Amount " + std::to_string(n)); }
  };
  // The authored calls name their methods as text, so the names have to be registered with the
  // type before the click looks them up.
  world.types().Register<Receiver>("Receiver").Method("Open", &Receiver::Open).Method("Amount", &Receiver::Amount);
  row->AddComponent<Receiver>().log = &log;
  btn->onClick.AddListener([this] { log.push_back("listener"); });
  // A target is a path from the button's object: ".." is the row, which carries the receiver. The
  // third call finds no "Nope", which costs one warning and does not stop the others.
  btn->SetClickCalls(std::make_shared<
                     const engine::ui::PersistentCalls>(engine::ui::PersistentCalls::Parse(nlohmann::json::parse(
      R"([{"target": "..", "method": "Open"}, {"target": "..", "method": "Amount", "value": 3}, {"target": "Nope", "method": "Open"}])"))));
  engine::LogCapture logs;
  Tap(kOnButton);
  // The authored calls come first although the listener was added before them.
  EXPECT_EQ(log, (std::vector<std::string>{"Open", "Amount 3", "listener"}));
  EXPECT_EQ(logs.Count(engine::LogLevel::Warning, "no object at \"Nope\""), 1u);
}

using AuthoredCalls = uitest::UiTest;

TEST_F(AuthoredCalls, SetActiveShowsAndHidesItsTargetByTheToggleState) {
  engine::SceneObject& tab = Element("Tab", {300, 300}, {200, 100});
  engine::SceneObject& page = world.CreateObject("Page", canvasObject);
  engine::SceneObject& other = world.CreateObject("Elsewhere");  // another root of the scene
  auto& toggle = tab.AddComponent<engine::ui::Toggle>();
  // Starts switched on without running any calls, so the first tap switches it off and the second
  // on again.
  toggle.SetIsOnWithoutNotify(true);
  // A call without a value passes on the toggle's new state. Seen from Tab, ".." is the canvas and
  // "../.." the scene, through which another root can be reached. The last call brings its own
  // value, a string, which SetActive does not accept.
  toggle.SetValueCalls(
      std::make_shared<const engine::ui::PersistentCalls>(engine::ui::PersistentCalls::Parse(nlohmann::json::parse(
          R"([{"target": "../Page", "method": "SetActive"}, {"target": "../../Elsewhere", "method": "SetActive"},
          {"target": "../..", "method": "SetActive"}, {"target": "../Page", "method": "SetActive", "value": "no"}])"))));
  engine::LogCapture logs;
  Tap({300, 300});
  EXPECT_FALSE(toggle.isOn());
  EXPECT_FALSE(page.activeSelf());
  EXPECT_FALSE(other.activeSelf()) << "a root reached through the scene";
  // Counted after the first tap, because each tap runs all four calls again and would log the same
  // warnings once more.
  EXPECT_EQ(logs.Count(engine::LogLevel::Warning, "no object at \"../..\""), 1u) << "the scene itself is no object";
  EXPECT_EQ(logs.Count(engine::LogLevel::Warning, "'SetActive' from 'Tab': expected true or false"), 1u);
  Tap({300, 300});
  EXPECT_TRUE(page.activeSelf());
  EXPECT_TRUE(other.activeSelf());
}

// Authored calls are read like every authored field: a fault is one error line naming the file
// and the JSON path inside the template, and the template loads as nothing.
TEST(AuthoredCallsContent, AMalformedCallIsOneLineNamingTheFileAndItsPath) {
  struct Case {
    const char* calls;
    const char* where;  // the path after the field's own, and the problem
  };
  // The paths count calls from 0, so "/1/target" is the second call's target. -1e39 is out of
  // range because a float ends near 3.4e38, and 3000000000 because a 32-bit int ends at
  // 2147483647. A misspelt key is an error too, not silently ignored.
  const Case cases[] = {
      {R"({"method": "Open"})", ": expected a list of calls"},
      {R"([5])", "/0: expected a call"},
      {R"([{"target": "..", "method": "Open", "value": 1e300}])", "/0/value: number out of range"},
      {R"([{"method": "Open", "value": -1e39}])", "/0/value: number out of range"},
      {R"([{"method": "Open", "value": 3000000000}])", "/0/value: integer out of range"},
      {R"([{"method": "Open", "value": [1]}])", "/0/value: expected true, false, a number or a string"},
      {R"([{"method": "Open"}, {"target": 3, "method": "Open"}])", "/1/target: expected a string"},
      {R"([{"method": ""}])", "/0/method: expected a method name"},
      {R"([{"target": ".."}])", "/0/method: expected a method name"},
      {R"([{"method": "Open", "valeu": 1}])", "/0/valeu: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    // A new directory and a new world for each case, so that nothing loaded for one case carries
    // over to the next.
    testsupport::TempAssets dir;
    const auto file = dir.Write("Prefabs/Btn.prefab",
                                std::string(R"({"components": [{"type": "Button", "onClick": )") + c.calls + "}]}");
    engine::World w(engine::WorldOptions{.assetRoots = {dir.root()}});
    // This world does not come from the fixture, so the test registers the UI types itself before
    // the template that names Button is read.
    engine::ui::RegisterTypes(w.types());
    engine::LogCapture logs;
    EXPECT_EQ(w.Instantiate("Prefabs/Btn"), nullptr);
    // Stops the test here if nothing was logged, since the next check reads the first line.
    ASSERT_EQ(logs.Lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix; the line may go on after it.
    EXPECT_EQ(
        logs.Lines()[0].text.rfind("Malformed template " + file.string() + ": /components/0/onClick" + c.where, 0), 0u)
        << logs.Lines()[0].text;
  }
}

TEST(AuthoredCallsContent, AWellFormedCallLoadsWithItsValue) {
  testsupport::TempAssets dir;
  dir.Write(
      "Prefabs/Btn.prefab",
      R"({"components": [{"type": "Button", "onClick": [{"method": "Open", "value": 2.5}, {"method": "Open", "value": -7}]}]})");
  engine::World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  engine::ui::RegisterTypes(w.types());
  engine::LogCapture logs;
  engine::SceneObject* o = w.Instantiate("Prefabs/Btn");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(logs.Lines().empty());
  struct Receiver : engine::Component {
    std::vector<float> got;
    void Open(float v) { got.push_back(v); }
  };
  // Registered only after the template has loaded without a log line: the method name is looked up
  // when the call runs, not when the file is read.
  w.types().Register<Receiver>("Receiver").Method("Open", &Receiver::Open);
  auto& receiver = o->AddComponent<Receiver>();
  // Calls the handler directly, so this test needs no canvas, screen position or frame.
  o->GetComponent<engine::ui::Button>()->OnPointerClick({});
  // The integer -7 in the file also reaches a method that takes a float.
  EXPECT_EQ(receiver.got, (std::vector<float>{2.5f, -7.0f}));
  EXPECT_TRUE(logs.Lines().empty());
}

// ---- focus and typing ----------------------------------------------------------------------

TEST_F(PointerRules, ADownOnAnInputFieldFocusesItAndTypingGoesInUntilADownElsewhere) {
  engine::SceneObject& fieldObject = Element("Input", {540, 1500}, {400, 100});
  // The test never hands these two children to the field; the field takes its text and placeholder
  // from its own children.
  Element("Text", {200, 50}, {400, 100}, &fieldObject, false).AddComponent<engine::ui::Text>();
  Element("Placeholder", {200, 50}, {400, 100}, &fieldObject, false);
  auto& field = fieldObject.AddComponent<engine::ui::InputField>();
  field.SetContentType(engine::ui::InputContentType::IntegerNumber);
  std::vector<std::string> ended;
  field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

  world.input().QueueText("12");  // nothing focused: dropped
  world.Frame(uitest::kFrame);
  Tap({540, 1500});
  EXPECT_TRUE(field.isFocused());
  // The "12" typed before the focus is gone for good and does not arrive late.
  EXPECT_EQ(field.text(), "");
  world.input().QueueText("-4a2");
  world.Frame(uitest::kFrame);
  // The letter is filtered out on its own, and the characters around it are kept.
  EXPECT_EQ(field.text(), "-42");
  EXPECT_EQ(field.textComponent()->text(), "-42");
  EXPECT_FALSE(field.placeholder()->activeSelf());
  world.input().PressKey(engine::Key::Backspace);
  world.Frame(uitest::kFrame);
  EXPECT_EQ(field.text(), "-4");

  // A down on another element ends the editing, which reports the final text once; the "9" typed
  // afterwards has no field to go to.
  Tap(kOnRow);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"-4"}));
  world.input().QueueText("9");
  world.Frame(uitest::kFrame);
  EXPECT_EQ(field.text(), "-4");
}

// ---- gestures ------------------------------------------------------------------------------

TEST_F(PointerRules, ClickCheckSaysWhyATargetCannotBeClicked) {
  engine::SceneObject& covered = Element("Covered", {540, 1500}, {200, 200});
  covered.AddComponent<engine::ui::Button>();
  Element("Cover", {540, 1500}, {300, 300});
  engine::SceneObject& view = Element("View", {540, 300}, {200, 100});
  view.AddComponent<engine::ui::Mask>();
  // Placed 400 above the view's bottom edge at 250, so centred on y 650, while the mask ends at
  // 350.
  Element("Far", {100, 400}, {100, 100}, &view).AddComponent<engine::ui::Button>();
  engine::SceneObject& plain = Element("Plain", {900, 1800}, {100, 100});
  engine::SceneObject& bare = Element("Bare", {900, 1600}, {100, 100}, nullptr, false);
  bare.AddComponent<engine::ui::Button>();
  // Created directly rather than through Element, so it has no rectangle to aim at.
  engine::SceneObject& loose = world.CreateObject("Loose", canvasObject);

  struct Case {
    engine::SceneObject* target;
    const char* problem;
  };
  const Case cases[] = {
      {button, ""},
      {&covered, "is covered by 'Canvas/Cover'"},
      {view.Find("Far"), "is outside its mask"},
      {&plain, "has no click handler"},
      {&bare, "takes no pointer (no hit-tested graphic)"},
      {&loose, "has no RectTransform"},
  };
  for (const Case& c : cases) {
    const engine::ui::ClickCheck check = engine::ui::CheckClick(world, *c.target);
    EXPECT_EQ(check.problem, c.problem) << c.target->name();
    EXPECT_EQ(check.ok, std::string(c.problem).empty()) << c.target->name();
  }
  btn->SetInteractable(false);
  EXPECT_EQ(engine::ui::QueueClick(world, *button).problem, "is not interactable");
  EXPECT_TRUE(world.input().queuedPointers().empty()) << "a failed check queues nothing";
  row->SetActive(false);
  // The button is still not interactable here, yet the inactive parent is what gets reported: that
  // check comes first.
  EXPECT_EQ(engine::ui::CheckClick(world, *button).problem, "is not active");

  row->SetActive(true);
  btn->SetInteractable(true);
  // The same check as above now passes, and the click goes in as ordinary queued pointer events,
  // so it takes a frame to arrive.
  ASSERT_TRUE(engine::ui::QueueClick(world, *button).ok);
  EXPECT_EQ(engine::ui::ScreenCenter(*button), Screen(kOnButton));
  world.Frame(uitest::kFrame);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRules, AnUncoveredPointIsFoundWhereTheGameCanBeTouched) {
  Element("Cover", {540, 960}, {1080, 1800});  // leaves 60 at the top and the bottom
  const auto at = events().FindUncoveredPoint();
  ASSERT_TRUE(at.has_value());
  // The point is in screen pixels and can be passed to Raycast as it is.
  EXPECT_EQ(events().Raycast(*at), nullptr);
  // Covers the whole 1080 by 1920 canvas, so the strips at the top and bottom are gone and the
  // result is empty.
  Element("All", {540, 960}, {1080, 1920});
  EXPECT_FALSE(events().FindUncoveredPoint().has_value());
}

}  // namespace
