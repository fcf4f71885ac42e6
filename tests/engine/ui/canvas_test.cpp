/*
 * Checks how a canvas turns the screen into its own units, how several canvases stack, and in what
 * order and with what clipping the elements below one are drawn. The tests change the screen size
 * or the object tree of the fixture's world, run a frame where the canvas has to measure the
 * screen again, then read the results back.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::Vec2;

struct ScaleCase {
  const char* label;
  engine::ScreenSize screen;
  // 0 scales by the width alone, 1 by the height alone, and a value between blends the two ratios.
  float match;
  float scale;
  Vec2 size;
};

// Googletest prints the parameter of a failing case through this operator; without it the struct
// would show up as raw bytes.
std::ostream& operator<<(std::ostream& out, const ScaleCase& c) { return out << c.label; }

using CanvasTest = uitest::UiTest;

class CanvasScale : public uitest::UiTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, TheReferenceResolutionIsScaledToTheScreen) {
  const ScaleCase& c = GetParam();
  world.platform().screen = c.screen;
  canvas->SetMatchWidthOrHeight(c.match);
  world.Frame(uitest::kFrame);
  EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
  EXPECT_NEAR(canvas->size().x, c.size.x, 0.05f);
  EXPECT_NEAR(canvas->size().y, c.size.y, 0.05f);
  EXPECT_EQ(canvas->rectTransform().size(), canvas->size()) << "the root rectangle is the canvas";
  EXPECT_EQ(canvas->rectTransform().worldRect().min(), (Vec2{0, 0}));

  // The screen's corners are the canvas's: top-left pixel (0, 0) is the canvas's top-left.
  const Vec2 screen = canvas->screenSize();
  // Pixel y runs down and canvas y runs up, hence the full height here and 0 at the bottom. The
  // far corner is taken from screenSize() because the headless case sets a screen of 0 by 0.
  EXPECT_NEAR(canvas->ScreenToCanvas({0, 0}).y, c.size.y, 0.05f);
  EXPECT_NEAR(canvas->ScreenToCanvas(screen).x, c.size.x, 0.05f);
  EXPECT_NEAR(canvas->ScreenToCanvas(screen).y, 0, 0.05f);
  const Vec2 p = canvas->CanvasToScreen(canvas->ScreenToCanvas({123, 456}));
  EXPECT_NEAR(p.x, 123, 1e-3f);
  EXPECT_NEAR(p.y, 456, 1e-3f);
}

// Halfway between width and height is the geometric mean of the two ratios: 1536/1080 = 1.4222 and
// 2048/1920 = 1.0667 give sqrt(1.5170) = 1.2317, not the plain average 1.2444. The canvas size is
// the screen divided by that scale: 1536/1.2317 = 1247.07.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScale,
    ::testing::Values(ScaleCase{"headless: the reference size", {0, 0}, 0, 1, {1080, 1920}},
                      ScaleCase{"a half-size window", {540, 960}, 0, 0.5f, {1080, 1920}},
                      ScaleCase{"a taller phone, matching the width", {1080, 2400}, 0, 1, {1080, 2400}},
                      ScaleCase{"a taller phone, matching the height", {1080, 2400}, 1, 1.25f, {864, 1920}},
                      ScaleCase{"a tablet, halfway", {1536, 2048}, 0.5f, 1.2316812f, {1247.07f, 1662.77f}}));

TEST_F(CanvasTest, AnAuthoredCanvasKeepsItsOwnRectangleAndSettings) {
  testsupport::TempAssets assets;
  assets.Write("Prefabs/UI/Root.prefab", R"({"name": "UiRoot", "tag": "Canvas", "components": [
      {"type": "Canvas", "referenceResolution": [720, 1280], "matchWidthOrHeight": 1, "sortingOrder": 3},
      {"type": "RectTransform"}]})");
  world.resources().SetRoots({assets.root()});
  world.platform().screen = {1440, 2560};
  engine::SceneObject* root = world.Instantiate("Prefabs/UI/Root");
  ASSERT_NE(root, nullptr);
  auto* c = root->GetComponent<engine::ui::Canvas>();
  EXPECT_EQ(root->GetComponents<engine::ui::RectTransform>().size(), 1u);
  EXPECT_EQ(c->sortingOrder, 3);
  // Matching the height gives 2560/1280 = 2. No frame is run in this test, so the canvas has its
  // scale as soon as it is instantiated.
  EXPECT_EQ(c->scaleFactor(), 2);
  EXPECT_EQ(c->size(), (Vec2{720, 1280}));
  EXPECT_EQ(events().canvases().front(), c) << "the higher sorting order is on top";
}

TEST_F(CanvasTest, TheTopmostListFollowsCanvasesComingAndGoingAndTheirOrders) {
  using engine::ui::Canvas;
  auto add = [&](const char* name) { return &world.CreateObject(name).AddComponent<Canvas>(); };
  Canvas* a = canvas;
  Canvas* b = add("B");
  Canvas* c = add("C");
  using List = std::vector<Canvas*>;
  EXPECT_EQ(events().canvases(), (List{c, b, a})) << "equal orders: enabled last on top";
  // Kept to compare at the end: the list may be rebuilt, but its buffer must not move.
  const Canvas* const* storage = events().canvases().data();
  EXPECT_EQ(&events().canvases(), &events().canvases());
  a->sortingOrder = 5;
  EXPECT_EQ(events().canvases(), (List{a, c, b}));
  c->object().SetActive(false);
  EXPECT_EQ(events().canvases(), (List{a, b}));
  c->object().SetActive(true);
  EXPECT_EQ(events().canvases(), (List{a, c, b}));
  b->SetEnabled(false);
  EXPECT_EQ(events().canvases(), (List{a, c}));
  a->sortingOrder = -1;
  b->SetEnabled(true);
  // b was switched on after c, so it now beats c at the same order, while -1 puts a below both.
  EXPECT_EQ(events().canvases(), (List{b, c, a}));
  EXPECT_EQ(events().canvases().data(), storage) << "rebuilt in the same storage";
  world.Destroy(c->object());
  world.Frame(uitest::kFrame);
  EXPECT_EQ(events().canvases(), (List{b, a}));
}

TEST_F(CanvasTest, AStretchedPanelFollowsAResizedWindowOnTheNextFrame) {
  engine::SceneObject& panel = world.CreateObject("Panel", canvasObject);
  auto& rt = panel.AddComponent<engine::ui::RectTransform>();
  // Anchors on opposite corners make the size the parent's plus the delta: 1080 - 100 by 1920 -
  // 100.
  rt.SetAnchors({0, 0}, {1, 1});
  rt.SetSizeDelta({-100, -100});
  EXPECT_EQ(rt.size(), (Vec2{980, 1820}));
  world.platform().screen = {1080, 2160};
  EXPECT_EQ(rt.size(), (Vec2{980, 1820})) << "the canvas measures the screen in the UI phase";
  world.Frame(uitest::kFrame);
  // The width is still 1080, so the scale stays 1 and only the height grows: 2160 - 100 = 2060.
  EXPECT_EQ(rt.size(), (Vec2{980, 2060}));
}

TEST_F(CanvasTest, TheDrawOrderIsTreeOrderWithTheMasksClipRectangles) {
  engine::SceneObject& a = Element("A", {200, 200}, {100, 100});
  engine::SceneObject& view = Element("View", {540, 960}, {400, 200});  // 340..740, 860..1060
  view.AddComponent<engine::ui::Mask>();
  engine::SceneObject& row = Element("Row", {200, 100}, {600, 50}, &view);
  Element("Label", {300, 25}, {100, 50}, &row, false).AddComponent<engine::ui::Text>();
  Element("Hidden", {0, 0}, {10, 10}).SetActive(false);
  (void)a;

  std::vector<std::string> order;
  std::vector<bool> clipped;
  engine::ui::Rect clip{};
  engine::ui::VisitInDrawOrder(*canvas, [&](const engine::SceneObject& o, const std::optional<engine::ui::Rect>& c) {
    order.push_back(o.name());
    clipped.push_back(c.has_value());
    // Label sits below the mask, so its optional holds a rectangle; for Canvas, A and View it is
    // empty.
    if (o.name() == "Label") clip = *c;
  });
  EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "A", "View", "Row", "Label"}));
  EXPECT_EQ(clipped, (std::vector<bool>{false, false, false, true, true})) << "a mask clips below it, not itself";
  // The clip is the mask's own rectangle as x, y, width and height, not cut down to the row or the
  // label.
  EXPECT_EQ(clip, (engine::ui::Rect{340, 860, 400, 200}));
  EXPECT_EQ(engine::ui::ClipRectOf(*row.Find("Label")), clip);
  EXPECT_FALSE(engine::ui::ClipRectOf(view).has_value());
}

}  // namespace
