/*
 * Checks how a RectTransform turns anchors, pivot, anchored position and size delta into a
 * rectangle, world corners and the Transform's local position. The tests build small trees under
 * the fixture's canvas, mostly below a 400 x 200 parent, and compare the results with coordinates
 * worked out by hand in canvas units, y up. Layout is lazy: a size change marks rectangles dirty,
 * and a read, a canvas layout pass or a frame resolves them. Tests that look at a Transform or at
 * the resolve counter therefore depend on what was read before.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::ui::Rect;
using engine::ui::RectTransform;

// Compares x and y only, so the z of a corner goes unchecked. The tolerance leaves room for
// rounding in the world transform, and `what` names the corner in a failure.
void ExpectNear(Vec3 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// Adds one shared parent to the UI fixture. Its pivot is at its centre, so a child's local
// position counts from (540, 960), while anchors are fractions of the way between its edges.
class RectTransformTest : public uitest::UiTest {
 protected:
  RectTransformTest() {
    // A 400 x 200 parent centred on the canvas: canvas (340, 860) .. (740, 1060).
    parent = &Element("Parent", {540, 960}, {400, 200});
  }
  engine::SceneObject* parent = nullptr;
};

// ---- resolution ----------------------------------------------------------------------------

struct ResolveCase {
  const char* label;
  // Anchors are fractions of the parent's size and the pivot is a fraction of the element's own;
  // the last two are in canvas units. The initialisers below are positional, so this order must
  // not change.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  // The pivot is the origin of that space: a pivot of (0.25, 0) on a 400 x 30 element puts its
  // left edge at -100 and its bottom at 0.
  Rect rect;        // in the element's own space
  Vec2 bottomLeft;  // world corner, canvas units
};

// Lets GoogleTest print a failing case by its label instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const ResolveCase& c) { return out << c.label; }

class ResolveTest : public RectTransformTest, public ::testing::WithParamInterface<ResolveCase> {};

// Sets the inputs on a fresh child of the shared parent, then reads back what is derived from
// them. No frame runs here, so the reads themselves have to resolve the layout.
TEST_P(ResolveTest, AnchorsPivotPositionAndSizeGiveTheRectangleAndItsCorners) {
  const ResolveCase& c = GetParam();
  engine::SceneObject& o = world.CreateObject("Child", parent);
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors(c.anchorMin, c.anchorMax);
  rt.SetPivot(c.pivot);
  rt.SetSizeDelta(c.sizeDelta);
  rt.SetAnchoredPosition(c.anchoredPosition);

  // Exact equality works because the inputs are whole numbers, halves and quarters, which a float
  // holds without rounding.
  EXPECT_EQ(rt.rect(), c.rect);
  const auto corners = rt.worldCorners();
  const Vec2 bl = c.bottomLeft, size = c.rect.size();
  // The corners run clockwise from the bottom left; code that indexes them relies on this order.
  ExpectNear(corners[0], bl, "bottom-left");
  ExpectNear(corners[1], {bl.x, bl.y + size.y}, "top-left");
  ExpectNear(corners[2], {bl.x + size.x, bl.y + size.y}, "top-right");
  ExpectNear(corners[3], {bl.x + size.x, bl.y}, "bottom-right");
  EXPECT_EQ(rt.anchoredPosition(), c.anchoredPosition);
  // One point at the centre and one a unit outside the left edge. Points exactly on an edge are
  // not covered.
  EXPECT_TRUE(rt.ContainsWorldPoint(c.rect.size() * 0.5f + bl));
  EXPECT_FALSE(rt.ContainsWorldPoint({bl.x - 1, bl.y}));
}

// An element's size is the span between its anchors plus sizeDelta. With margins: 400 - 20 by 200
// - 40 gives 380 x 160, and centred on (540, 960) its corner is (350, 880). When the anchors are
// apart, the pivot also picks the reference point between them. In the last case that is x 340 +
// 0.25 * 400 = 440, the offset of 8 makes it 448, and the left edge lies 100 further left at 348.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveTest,
                         ::testing::Values(ResolveCase{"the default: centred, 100 x 100",
                                                       {0.5f, 0.5f},
                                                       {0.5f, 0.5f},
                                                       {0.5f, 0.5f},
                                                       {0, 0},
                                                       {100, 100},
                                                       {-50, -50, 100, 100},
                                                       {490, 910}},
                                           ResolveCase{"fixed at the bottom-left corner, pivot there too",
                                                       {0, 0},
                                                       {0, 0},
                                                       {0, 0},
                                                       {10, 20},
                                                       {30, 40},
                                                       {0, 0, 30, 40},
                                                       {350, 880}},
                                           ResolveCase{"pivot top-right, anchored inside the top-right corner",
                                                       {1, 1},
                                                       {1, 1},
                                                       {1, 1},
                                                       {-5, -5},
                                                       {50, 50},
                                                       {-50, -50, 50, 50},
                                                       {685, 1005}},
                                           ResolveCase{"stretched both ways with margins",
                                                       {0, 0},
                                                       {1, 1},
                                                       {0.5f, 0.5f},
                                                       {0, 0},
                                                       {-20, -40},
                                                       {-190, -80, 380, 160},
                                                       {350, 880}},
                                           ResolveCase{"stretched across the top, hanging 10 below it",
                                                       {0, 1},
                                                       {1, 1},
                                                       {0.5f, 1},
                                                       {0, -10},
                                                       {0, 60},
                                                       {-200, -60, 400, 60},
                                                       {340, 990}},
                                           ResolveCase{"anchors at a quarter and three quarters",
                                                       {0.25f, 0.25f},
                                                       {0.75f, 0.75f},
                                                       {0.5f, 0.5f},
                                                       {0, 0},
                                                       {0, 0},
                                                       {-100, -50, 200, 100},
                                                       {440, 910}},
                                           ResolveCase{"stretched with an off-centre pivot",
                                                       {0, 0},
                                                       {1, 0},
                                                       {0.25f, 0},
                                                       {8, 4},
                                                       {0, 30},
                                                       {-100, 0, 400, 30},
                                                       {348, 864}}));

TEST_F(RectTransformTest, AChainFollowsTheCanvasWhenTheScreenChanges) {
  // Panel stretched over the canvas, a bar across its top, a button at the bar's right end.
  engine::SceneObject& panel = world.CreateObject("Panel", canvasObject);
  auto& p = panel.AddComponent<RectTransform>();
  p.SetAnchors({0, 0}, {1, 1});
  p.SetSizeDelta({0, 0});
  engine::SceneObject& bar = world.CreateObject("Bar", &panel);
  auto& b = bar.AddComponent<RectTransform>();
  // Anchored along the top edge with the pivot on its own top, the bar hangs down from the canvas:
  // 1080 - 40 = 1040 wide, and y 1800 .. 1920 on the first screen.
  b.SetAnchors({0, 1}, {1, 1});
  b.SetPivot({0.5f, 1});
  b.SetSizeDelta({-40, 120});
  engine::SceneObject& button = world.CreateObject("Close", &bar);
  auto& c = button.AddComponent<RectTransform>();
  // Both anchors and the pivot sit at the middle of a right edge, so the x offset of -10 is the
  // gap between the button's right edge and the bar's. That edge lands at 1060 - 10 = 1050, and
  // the left one at 970.
  c.SetAnchors({1, 0.5f}, {1, 0.5f});
  c.SetPivot({1, 0.5f});
  c.SetSizeDelta({80, 80});
  c.SetAnchoredPosition({-10, 0});

  // The bar spans x 20 .. 1060 below the top; the button's right edge sits 10 inside its end.
  EXPECT_EQ(c.worldRect(), (Rect{970, 1920 - 60 - 40, 80, 80}));

  // A taller phone: the canvas stays 1080 wide and grows to 2400 high.
  world.platform().screen = {1080, 2400};
  // No frame runs between the change and the reads, so the canvas is refreshed by hand. The button
  // is two levels below the panel and must still follow: its bottom moves from 1820 to 2300 while
  // its own anchored position stays as set.
  canvas->Refresh();
  EXPECT_EQ(b.rect().width, 1040);
  EXPECT_EQ(c.worldRect(), (Rect{970, 2400 - 60 - 40, 80, 80}));
  EXPECT_EQ(c.anchoredPosition(), (Vec2{-10, 0}));
}

// Layout gives the local rectangle; the rotation and scale of the Transforms are applied on top,
// the child's rotation first and then the parent's scale. The local corner (-50, -20) turns by 90
// degrees to (20, -50), the x scale of 2 makes it (40, -50), and from (540, 960) it lands on (580,
// 910).
TEST_F(RectTransformTest, RotationAndScaleOfTheTransformsApplyToTheCorners) {
  engine::SceneObject& child = Element("Child", {200, 100}, {100, 40}, parent);
  parent->transform().SetLocalScale({2, 1, 1});
  child.transform().SetLocalRotation(90);
  auto& rt = RectOf(child);
  // The parent's centre stays at (540, 960); the child's centre is at (0, 0) in the parent.
  const auto corners = rt.worldCorners();
  ExpectNear(corners[0], {540 + 2 * 20, 960 - 50}, "bottom-left turned to the lower right");
  ExpectNear(corners[2], {540 - 2 * 20, 960 + 50}, "top-right turned to the upper left");
  // For a turned element worldRect is the upright box around the corners: x 500 .. 580, y 910 ..
  // 1010.
  EXPECT_EQ(rt.worldRect(), (Rect{500, 910, 80, 100}));
  EXPECT_TRUE(rt.ContainsWorldPoint({540 + 35, 960 + 45}));
  // Unturned, the child would reach 100 units to each side and contain this point, so the check
  // fails if the rotation is ignored.
  EXPECT_FALSE(rt.ContainsWorldPoint({540 + 45, 960}));
}

// The anchored position and the Transform's local position describe one placement, and a write to
// either must show in the other. The anchors sit on the parent's top-right corner, (200, 100) from
// its pivot, so an offset of (-10, -10) is local position (190, 90).
TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPositionAndAResizeKeepsIt) {
  engine::SceneObject& o = world.CreateObject("Badge", parent);
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors({1, 1}, {1, 1});
  rt.SetSizeDelta({20, 20});
  rt.SetAnchoredPosition({-10, -10});
  EXPECT_EQ(rt.rect(), (Rect{-10, -10, 20, 20}));  // resolving places the Transform
  EXPECT_EQ(o.transform().localPosition(), (Vec3{190, 90, 0}));

  o.transform().SetLocalPosition({150, 50, 3});  // someone moves the transform itself
  // (150, 50) less the anchor point (200, 100) gives the new offset. The rectangle must take over
  // the outside move here, or the resize below would put the element back at its old offset.
  EXPECT_EQ(rt.anchoredPosition(), (Vec2{-50, -50}));

  RectOf(*parent).SetSizeDelta({600, 400});  // the anchors move out; the offset from them stays
  EXPECT_EQ(rt.anchoredPosition(), (Vec2{-50, -50}));
  // The 600 x 400 parent still has its centre at (540, 960), so the anchor point is now (300, 200)
  // from it and the element's centre (250, 150). Subtracting half of 20 gives the corner.
  EXPECT_EQ(rt.worldRect(), (Rect{540 + 250 - 10, 960 + 150 - 10, 20, 20}));
  // The z written through the Transform survives, as layout replaces x and y only.
  EXPECT_EQ(o.transform().localPosition(), (Vec3{250, 150, 3}));
}

// With full stretch and a zero size delta the element's size equals its parent's, so its size
// shows directly which parent it was laid out in. No setter is called on it after the move;
// changing the parent alone must invalidate the layout.
TEST_F(RectTransformTest, ReParentingLaysTheElementOutInItsNewParent) {
  engine::SceneObject& other = Element("Other", {200, 200}, {300, 300});
  engine::SceneObject& o = world.CreateObject("Fill", parent);
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors({0, 0}, {1, 1});
  rt.SetSizeDelta({0, 0});
  EXPECT_EQ(rt.size(), (Vec2{400, 200}));

  o.SetParent(&other, false);
  EXPECT_EQ(rt.size(), (Vec2{300, 300}));
  EXPECT_EQ(rt.worldRect(), (Rect{50, 50, 300, 300}));

  o.SetParent(nullptr, false);  // no parent rectangle: an empty one at the origin
  EXPECT_EQ(rt.size(), (Vec2{0, 0}));
}

// The size asked for is turned into a sizeDelta by taking off the span between the anchors: 300 -
// 400 = -100 across, and 25 - 0 = 25 upwards, where both anchors are at 0. The result therefore
// still stretches if the parent is resized later.
TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsKeepsTheAnchors) {
  engine::SceneObject& o = world.CreateObject("Strip", parent);
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors({0, 0}, {1, 0});
  rt.SetSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, 300);
  rt.SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, 25);
  EXPECT_EQ(rt.sizeDelta(), (Vec2{-100, 25}));
  EXPECT_EQ(rt.size(), (Vec2{300, 25}));
  EXPECT_EQ(rt.anchorMax(), (Vec2{1, 0}));
}

// ---- lazy layout ---------------------------------------------------------------------------

TEST_F(RectTransformTest, OnlyWhatChangedIsRecomputedAndAQuietFrameRecomputesNothing) {
  // Parent with two children, one of which has a child of its own: four rectangles here, plus
  // the canvas's own.
  engine::SceneObject& a = Element("A", {100, 100}, {50, 50}, parent);
  engine::SceneObject& b = Element("B", {300, 100}, {50, 50}, parent, true, {0, 0});
  engine::SceneObject& b1 = Element("B1", {0, 0}, {10, 10}, &b, true, {0.5f, 0.5f});
  // Reading the corners is what resolves a dirty rectangle, so this stands in for a renderer.
  auto readAll = [&] {
    for (engine::SceneObject* o : {canvasObject, parent, &a, &b, &b1}) RectOf(*o).worldCorners();
  };
  // Settles the rectangles left dirty by the setup; counters taken before this would include that
  // work.
  readAll();
  const auto resolved = ui().rectResolves();
  const auto epoch = ui().layoutEpoch();

  for (int i = 0; i < 5; ++i) {
    world.Frame(uitest::kFrame);
    canvas->ResolveLayout();
    readAll();  // as a renderer does every frame
  }
  EXPECT_EQ(ui().rectResolves(), resolved) << "a frame in which nothing moved";
  EXPECT_EQ(ui().layoutEpoch(), epoch);

  RectOf(a).SetAnchoredPosition({120, 100});  // a move needs no relayout
  readAll();
  EXPECT_EQ(ui().rectResolves(), resolved);
  // A's left edge: the parent's left at 340, plus the offset of 120, less half of A's width of 50.
  EXPECT_EQ(RectOf(a).worldRect().x, 340 + 120 - 25);

  RectOf(b).SetSizeDelta({80, 80});  // B and the child anchored in it
  // The flags have to be checked before the next read, which resolves the rectangles and clears
  // them. A is a sibling of B and must stay untouched.
  EXPECT_TRUE(RectOf(b1).dirty());
  EXPECT_FALSE(RectOf(a).dirty());
  readAll();
  EXPECT_EQ(ui().rectResolves(), resolved + 2);

  RectOf(*parent).SetSizeDelta({500, 200});  // everything below the parent
  canvas->ResolveLayout();
  // The four are the parent, A, B and B1. The canvas lies above the change and is not resolved
  // again.
  EXPECT_EQ(ui().rectResolves(), resolved + 2 + 4);
  EXPECT_FALSE(RectOf(b1).dirty());
  canvas->ResolveLayout();
  EXPECT_EQ(ui().rectResolves(), resolved + 6) << "nothing changed since the last pass";

  RectOf(b).SetSizeDelta({80, 80});  // the same value again: no change
  EXPECT_FALSE(RectOf(b).dirty());
}

// The event system places what changed before the frame is drawn, without anyone reading it:
// a few rectangles, and more than it keeps track of one by one.
TEST_F(RectTransformTest, ByTheEndOfEachFrameWhatChangedIsPlacedWithoutBeingRead) {
  // One box with its corner child makes two rectangles to place, and 5000 make 10000, so both ways
  // of tracking changes are taken.
  for (const int changed : {1, 5000}) {
    SCOPED_TRACE(changed);
    std::vector<engine::SceneObject*> boxes, corners;
    for (int i = 0; i < changed; ++i) {
      boxes.push_back(&Element("B" + std::to_string(i), {100, 100}, {50, 50}, parent, false));
      corners.push_back(&Element("C", {0, 0}, {10, 10}, boxes.back(), false, {0, 0}));  // at the box's corner
    }
    // Places the new elements first, so that the frame after the resize has only the resize to
    // deal with.
    world.Frame(uitest::kFrame);
    for (engine::SceneObject* box : boxes) RectOf(*box).SetSizeDelta({80, 60});
    world.Frame(uitest::kFrame);
    // Reads the Transforms directly, since a read through the RectTransform would resolve the
    // layout and hide a frame that failed to. Each child sits on its box's bottom-left corner, so
    // it moves from (-25, -25) to half of 80 x 60, (-40, -30). Misses are counted so that a
    // failure prints one line and not thousands.
    int misplaced = 0;
    for (engine::SceneObject* corner : corners)
      if (corner->transform().localPosition() != Vec3{-40, -30, 0}) ++misplaced;
    EXPECT_EQ(misplaced, 0);
    for (engine::SceneObject* box : boxes) world.Destroy(*box);
    world.Frame(uitest::kFrame);
  }
}

// ---- authoring -----------------------------------------------------------------------------

TEST_F(RectTransformTest, AuthoredFieldsLayOutATemplateUnderTheCanvas) {
  testsupport::TempAssets assets;
  // The authored keys have the same meaning as the setters used above. The icon is a child of the
  // bar, so its rectangle also checks that nested templates are laid out from the top down.
  assets.Write("Prefabs/UI/Bar.prefab", R"({"name": "Bar", "components": [{"type": "RectTransform",
      "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [-40, 120], "anchoredPosition": [0, -20]}],
    "children": [{"name": "Icon", "components": [{"type": "RectTransform",
      "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [60, 60], "anchoredPosition": [10, 0]}]}]})");
  // The world has to look in the temporary folder before the template is asked for by its path,
  // which leaves out the extension.
  world.resources().SetRoots({assets.root()});
  engine::SceneObject* bar = world.Instantiate("Prefabs/UI/Bar", canvasObject);
  ASSERT_NE(bar, nullptr);
  // The bar's top hangs 20 below 1920 and it is 120 high, so it spans y 1780 .. 1900. The icon is
  // centred on the bar's middle at 1840, which puts its bottom at 1810, and its left edge is 10
  // inside the bar's at 20.
  EXPECT_EQ(RectOf(*bar).worldRect(), (Rect{20, 1920 - 20 - 120, 1040, 120}));
  EXPECT_EQ(RectOf(*bar->Find("Icon")).worldRect(), (Rect{30, 1920 - 20 - 60 - 30, 60, 60}));
  EXPECT_EQ(RectOf(*bar).anchoredPosition(), (Vec2{0, -20}));
}

}  // namespace
