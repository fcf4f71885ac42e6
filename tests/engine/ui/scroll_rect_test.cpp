#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/mask.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::PointerPhase;
using engine::Vec2;
using engine::ui::MovementType;
using engine::ui::ScrollRect;

// Scrolls on the vertical axis alone. With the default height the content can travel 1200 - 400 =
// 800 units.
class ScrollTest : public uitest::UiTest {
 protected:
  /// A 400 x 400 vertical scroll view on the canvas centre (x 340..740, y 760..1160), its
  /// content `height` high, hanging from the view's top edge.
  explicit ScrollTest(float height = 1200) {
    view = &Element("Scroll", {540, 960}, {400, 400});
    view->AddComponent<engine::ui::Mask>();
    content = &Element("Content", {0, 0}, {400, height}, view, false, {0, 1});
    // The pivot matches the top-left anchor, so the anchored position is the distance from the
    // view's top-left corner to the content's, and a change of height extends the content
    // downwards only.
    RectOf(*content).SetPivot({0, 1});
    scroll = &view->AddComponent<ScrollRect>();
    scroll->SetContentPath("Content");
    scroll->horizontal = false;
    // The listener keeps a pointer to the fixture and writes into its list.
    scroll->onValueChanged.AddListener([this](Vec2 p) { reported.push_back(p); });
    // Lets the view settle before a test begins. Tests count reports from an empty list, so this
    // frame must not add one.
    world.Frame(uitest::kFrame);
  }
  // Grows as the content moves up, that is, as the view scrolls towards the bottom.
  float y() { return RectOf(*content).anchoredPosition().y; }
  /// A finger down at the view's centre, then one move per frame by `step` (canvas units, y up).
  void Press() {
    at = {540, 960};
    Queue(PointerPhase::Down, at);
    world.Frame(uitest::kFrame);
  }
  // Runs one frame per move, so the view sees motion spread over time rather than a single jump.
  // `at` carries the finger position on to the next call and to Release.
  void MoveBy(Vec2 step, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      at = at + step;
      Queue(PointerPhase::Move, at);
      world.Frame(uitest::kFrame);
    }
  }
  void Release() {
    Queue(PointerPhase::Up, at);
    world.Frame(uitest::kFrame);
  }

  engine::SceneObject* view = nullptr;
  engine::SceneObject* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<Vec2> reported;
  Vec2 at{};
};

// Distance is counted from the move that starts the drag, not from the press: from 980 to 1280
// gives 300. That starting move leaves the content in place, so only the two later moves are
// reported.
TEST_F(ScrollTest, ADragMovesTheContentAndEveryMoveIsReported) {
  Queue(PointerPhase::Down, {540, 960});
  Queue(PointerPhase::Move, {540, 980});  // past the threshold: the drag starts here
  Queue(PointerPhase::Move, {540, 1080});
  Queue(PointerPhase::Move, {540, 1280});
  Queue(PointerPhase::Up, {540, 1280});
  world.Frame(uitest::kFrame);
  EXPECT_EQ(y(), 300);
  ASSERT_EQ(reported.size(), 2u);
  // The normalized position runs from 1 at the top to 0 at the bottom, over the 800 units of
  // travel.
  EXPECT_FLOAT_EQ(reported[0].y, 1 - 100.0f / 800);
  EXPECT_FLOAT_EQ(reported[1].y, 1 - 300.0f / 800);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.625f);
  EXPECT_FALSE(scroll->dragging());

  Queue(PointerPhase::Down, {540, 960});
  Queue(PointerPhase::Move, {700, 940});  // sideways too: the drag starts here
  Queue(PointerPhase::Move, {900, 900});  // only the vertical axis scrolls
  Queue(PointerPhase::Up, {900, 900});
  world.Frame(uitest::kFrame);
  // From the drag start at 940 down to 900 takes 40 off the previous 300. The 200 units sideways
  // are dropped because horizontal scrolling is off.
  EXPECT_EQ(RectOf(*content).anchoredPosition(), (Vec2{0, 260}));
}

// Has 2600 units of travel, enough for a fling to die out by itself before it meets an edge.
class LongContent : public ScrollTest {
 protected:
  LongContent() : ScrollTest(3000) {}
};

TEST_F(LongContent, AFlungContentGlidesOnAndSlowsByTheDecelerationRate) {
  Press();
  // Spent on starting the drag; the five moves that follow build up the speed.
  MoveBy({0, 20});
  MoveBy({0, 40}, 5);
  Release();
  const float v0 = scroll->velocity().y, y0 = y();
  // Also guards the division below, which needs a clear speed at release.
  ASSERT_GT(v0, 500);
  world.RunFor(1, uitest::kFrame);
  EXPECT_GT(y(), y0) << "it went on after the finger left";
  // The speed decays exponentially, so the share left after one second is the deceleration rate
  // itself, whatever the starting speed.
  EXPECT_NEAR(scroll->velocity().y / v0, 0.135f, 0.002f);
  world.RunFor(10, uitest::kFrame);
  // Exactly zero: decay alone would leave a tiny remainder, so the view has to cut off a very low
  // speed.
  EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
  const float stopped = y();
  const std::size_t reports = reported.size();
  world.RunFor(1, uitest::kFrame);
  EXPECT_EQ(y(), stopped);
  EXPECT_EQ(reported.size(), reports) << "a content that does not move reports nothing";
  EXPECT_LT(y(), 2600) << "it stopped before the bottom edge";
}

TEST_F(ScrollTest, PulledPastTheEdgeItStretchesLessAndSpringsBackWithoutOvershoot) {
  Press();
  MoveBy({0, -20});
  MoveBy({0, -200});
  // 200 past the top edge of a 400-high view shows as 400 * (1 - 1 / (200 * 0.55 / 400 + 1)).
  EXPECT_NEAR(y(), -400 * (1 - 1 / (200 * 0.55f / 400 + 1)), 0.01f);
  Release();
  float last = y();
  // Each frame may only bring the content closer to the edge and never past it, which rules out a
  // spring that swings.
  for (int i = 0; i < 60; ++i) {
    world.Frame(uitest::kFrame);
    EXPECT_GE(y(), last) << "frame " << i;
    EXPECT_LE(y(), 0) << "frame " << i;
    last = y();
  }
  EXPECT_NEAR(y(), 0, 0.5f);
}

TEST_F(ScrollTest, AClampedViewNeverPassesAnEdge) {
  scroll->movementType = MovementType::Clamped;
  Press();
  MoveBy({0, -20});
  MoveBy({0, -200});
  EXPECT_EQ(y(), 0);
  // The finger ends at y 1940, far outside the view, and the drag goes on. The pull adds up to
  // more than the 800 of travel, so the far edge stops it.
  MoveBy({0, 1200});
  EXPECT_EQ(y(), 800);
  Release();
}

// Flung towards an edge, a clamped view glides on after the release up to the edge, never past
// it, and stops there: its velocity is spent on the edge, so it neither presses on against it
// nor reports moves that do not show. The same flung back towards the other edge.
TEST_F(ScrollTest, AClampedViewFlungAtAnEdgeGlidesUpToItAndStopsThere) {
  scroll->movementType = MovementType::Clamped;
  struct Fling {
    const char* name;
    float step;   // per frame, canvas units, y up
    float edge;   // where the content stops
  };
  for (const Fling f : {Fling{"towards the bottom", 60, 800}, Fling{"back towards the top", -60, 0}}) {
    SCOPED_TRACE(f.name);
    Press();
    MoveBy({0, f.step / 3});
    MoveBy({0, f.step}, 5);
    Release();
    ASSERT_GT(std::abs(scroll->velocity().y), 500) << "a fling";
    const float released = y();
    ASSERT_GT(std::abs(f.edge - released), 50) << "released short of the edge";
    for (int i = 0; i < 60; ++i) {
      world.Frame(uitest::kFrame);
      EXPECT_GE(y(), -0.01f) << "frame " << i;  // past an edge by no more than rounding
      EXPECT_LE(y(), 800.01f) << "frame " << i;
    }
    EXPECT_NEAR(y(), f.edge, 0.01f);
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0})) << "the edge stopped it";
    EXPECT_NEAR(reported.back().y, f.edge == 0 ? 1.0f : 0.0f, 1e-4f) << "the stop was reported";
    const float stopped = y();
    const std::size_t reports = reported.size();
    world.RunFor(1, uitest::kFrame);
    EXPECT_EQ(y(), stopped);
    EXPECT_EQ(reported.size(), reports) << "a content that does not move reports nothing";
  }
}

// A position set through the view is reported at once, before any frame runs, and setting the same
// one again is silent. A change made behind the view's back is only noticed in the next frame.
TEST_F(ScrollTest, MovesByCodeAreReportedToo) {
  scroll->SetNormalizedPosition({0, 0});  // the bottom edge shown
  EXPECT_EQ(y(), 800);
  ASSERT_EQ(reported.size(), 1u);
  scroll->SetNormalizedPosition({0, 0});
  EXPECT_EQ(reported.size(), 1u);

  RectOf(*content).SetAnchoredPosition({0, 400});  // the content moved directly
  world.Frame(uitest::kFrame);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_FLOAT_EQ(reported.back().y, 0.5f);
  // The offset stays 400 while the travel grows from 800 to 1600, so the same offset now stands a
  // quarter of the way down instead of half.
  RectOf(*content).SetSizeDelta({400, 2000});  // the bounds changed
  world.Frame(uitest::kFrame);
  EXPECT_EQ(reported.size(), 3u);
}

TEST_F(ScrollTest, AButtonInTheContentIsClickedByATapAndLeftAloneByADrag) {
  // Covers the top 200 units of the content, canvas y 960 to 1160, so both the tap and the drag
  // below begin on it.
  engine::SceneObject& item = Element("Item", {200, -100}, {400, 200}, content, true, {0, 1});  // the first row
  int clicks = 0;
  item.AddComponent<engine::ui::Button>().onClick.AddListener([&] { ++clicks; });
  Tap({540, 1060});
  EXPECT_EQ(clicks, 1);

  Queue(PointerPhase::Down, {540, 1060});
  Queue(PointerPhase::Move, {540, 1100});
  Queue(PointerPhase::Up, {540, 1100});
  world.Frame(uitest::kFrame);
  // The finger lifts at 1100, still over the button, so it is the drag that cancels the click and
  // not leaving the button.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(y(), 0) << "the drag starts 10 past the press, so it moved 30";
}

// Content 300 units shorter than the view, which leaves nothing to scroll.
class ShortContent : public ScrollTest {
 protected:
  ShortContent() : ScrollTest(100) {}
};

TEST_F(ShortContent, AContentShorterThanTheViewStaysAtItsPivot) {
  // With no travel the position reads 0, not the 1 that taller content gives at its top.
  EXPECT_EQ(scroll->normalizedPosition().y, 0);
  Press();
  MoveBy({0, 20});
  MoveBy({0, 100});
  Release();
  world.RunFor(1, uitest::kFrame);
  EXPECT_NEAR(y(), 0, 0.5f) << "springs back to the top";
}

}  // namespace
