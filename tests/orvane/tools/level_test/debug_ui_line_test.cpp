// The touch-area outlines: which UI graphics get one, where their corners fall on screen, and
// the blue lines the debug overlay draws from them.
#include "orvane/tools/level_test/debug_ui_line.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/draw/draw_frame.h"
#include "engine/render/debug_draw.h"
#include "engine/render/draw_list.h"
#include "engine/scene/world.h"
#include "orvane/register.h"
#include "tests/support/temp_assets.h"

namespace Orvane::DeBugUILineTest {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A canvas child anchored at the canvas's bottom-left corner: its centre `at`, its `size`, and
// the components after its RectTransform.
std::string Element(const std::string& name, const char* at, const char* size, const std::string& components,
                    bool active = true) {
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], )" +
         R"("anchoredPosition": )" + at + R"(, "sizeDelta": )" + size + "}, " + components + "]}";
}

// Headless, the screen is the reference size: canvas units are pixels, y flipped.
class DeBugUILineTest : public ::testing::Test {
 protected:
  DeBugUILineTest() : world({.assetRoots = {assets.root()}, .dataDir = data.root()}) {
    RegisterTypes(world.types());
    const std::string start = Element("Start", "[540, 400]", "[400, 160]", R"({"type": "Image"}, {"type": "Button"})");
    const std::string label = Element("Label", "[540, 700]", "[400, 100]", R"({"type": "Text", "text": "hi"})");
    const std::string plain =
        Element("Plain", "[540, 900]", "[100, 100]", R"({"type": "Image", "raycastTarget": false})");
    const std::string hidden = Element("Hidden", "[540, 1100]", "[100, 100]", R"({"type": "Image"})", false);
    const std::string off = Element("Off", "[540, 1300]", "[100, 100]", R"({"type": "Image", "enabled": false})");
    const std::string top = Element("Top", "[100, 100]", "[50, 50]", R"({"type": "Image"})");
    assets.Write("Scenes/Ui.scene", R"({"roots": [
      {"name": "Overlay", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [)" +
                                        top + R"(]},
      {"name": "Canvas", "tag": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                                        start + "," + label + "," + plain + "," + hidden + "," + off + R"(]}]})");
    assets.Write("Scenes/Other.scene", R"({"roots": [{"name": "Nothing"}]})");
    EXPECT_TRUE(world.LoadScene("Scenes/Ui"));
    world.Frame(kFrame);
  }

  static void ExpectCorners(const UIOutline& o, engine::Vec2 bl, engine::Vec2 tr) {
    // Bottom-left, top-left, top-right, bottom-right.
    const engine::Vec2 want[4] = {bl, {bl.x, tr.y}, tr, {tr.x, bl.y}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(o.corners[k].x, want[k].x, 1e-3) << k;
      EXPECT_NEAR(o.corners[k].y, want[k].y, 1e-3) << k;
    }
  }

  testsupport::TempAssets assets, data;
  engine::World world;
};

TEST_F(DeBugUILineTest, EveryHitTestedGraphicGetsABlueOutlineInDrawOrder) {
  const std::vector<UIOutline> outlines = DeBugUILine::Outlines(world);
  // The label, the plain image, the inactive and the disabled one take no pointers.
  ASSERT_EQ(outlines.size(), 2u);
  // The lower canvas first; canvas y up becomes screen y down.
  ExpectCorners(outlines[0], {340, 1920 - 320}, {740, 1920 - 480});
  ExpectCorners(outlines[1], {75, 1920 - 75}, {125, 1920 - 125});
  for (const UIOutline& o : outlines) EXPECT_EQ(o.color, (engine::Color{0, 0, 1, 1}));
}

TEST_F(DeBugUILineTest, TheOverlayDrawsTheOutlinesOnlyWhileItIsOn) {
  DeBugUILine::Attach(world);
  engine::DrawList list;
  engine::BuildDrawList(world, list);
  EXPECT_TRUE(list.All<engine::LineShape>(engine::DrawPass::Overlay).empty()) << "the running game shows nothing";

  world.System<engine::DebugDraw>().enabled = true;  // --debug-ui, or F2 in the window
  engine::BuildDrawList(world, list);
  const auto lines = list.All<engine::LineShape>(engine::DrawPass::Overlay);
  ASSERT_EQ(lines.size(), 8u) << "four lines for each of the two touch areas";
  const UIOutline first = DeBugUILine::Outlines(world).at(0);
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& line = std::get<engine::LineShape>(lines[k]->shape);
    EXPECT_EQ(lines[k]->color, DeBugUILine::kLineColor);
    EXPECT_EQ(list.points()[line.first].x, first.corners[k].x) << "corner " << k << " to the next";
    EXPECT_EQ(list.points()[line.first + 1].y, first.corners[(k + 1) % 4].y);
  }
}

TEST_F(DeBugUILineTest, AttachingKeepsOneThroughSceneLoads) {
  DeBugUILine& line = DeBugUILine::Attach(world);
  EXPECT_EQ(&DeBugUILine::Attach(world), &line);
  ASSERT_TRUE(world.LoadScene("Scenes/Other"));
  world.Frame(kFrame);
  EXPECT_EQ(world.FindAll<DeBugUILine>().size(), 1u);
  EXPECT_EQ(&DeBugUILine::Attach(world), &line);
  EXPECT_TRUE(DeBugUILine::Outlines(world).empty()) << "no canvas, nothing to outline";
}

}  // namespace
}  // namespace Orvane::DeBugUILineTest
