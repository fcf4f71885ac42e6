/*
 * Checks the geometry the engine hands to a renderer: shapes turned into triangles, and the
 * portrait screen placed in a window. The tessellation tests mostly add shapes to a DrawList, turn
 * one command into a TriangleMesh through Mesh, and then measure it with Area or read its
 * vertices. The letterbox tests need no list; they compare computed boxes, points and window sizes
 * with tables of expected values.
 */
#include "engine/tessellate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/letterbox.h"

namespace {

using engine::DrawCommand;
using engine::DrawList;
using engine::DrawPass;
using engine::TriangleMesh;
using engine::Vec2;

constexpr float kPi = 3.14159265358979323846f;

// Filled area of the mesh: the sum of its triangles' areas (each counted unsigned).
double Area(const TriangleMesh& m) {
  double a = 0;
  // Adding 2 to the index, rather than subtracting from the unsigned size, keeps an empty mesh
  // from wrapping round to a huge bound.
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const auto& p = m.vertices[static_cast<std::size_t>(m.indices[i])];
    const auto& q = m.vertices[static_cast<std::size_t>(m.indices[i + 1])];
    const auto& r = m.vertices[static_cast<std::size_t>(m.indices[i + 2])];
    // Half the cross product of two edges; the absolute value makes the winding irrelevant.
    // Overlapping triangles are counted twice, so a mesh that covers some part more than once
    // comes out too large.
    a += std::abs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5;
  }
  return a;
}

// `index` is the command's place in the order the shapes were added. A failed tessellation is
// reported but does not stop the test, because gtest's ASSERT macros cannot be used in a function
// that returns a value.
TriangleMesh Mesh(const DrawList& list, std::size_t index, Vec2 origin = {}) {
  TriangleMesh m;
  EXPECT_TRUE(engine::Tessellate(list, list.commands()[index], origin, m));
  return m;
}

TEST(Tessellate, ShapesCoverTheirArea) {
  DrawList l;
  l.Add(engine::RectShape{{100, 100}, {40, 20}, 0, 0}, {}, DrawPass::World);
  l.Add(engine::RectShape{{100, 100}, {40, 20}, 30, 0}, {}, DrawPass::World);
  l.Add(engine::RectShape{{300, 300}, {400, 200}, 0, 80}, {}, DrawPass::World);
  l.Add(engine::CircleShape{{100, 100}, {60, 30}, 15}, {}, DrawPass::World);
  // An L: a concave outline that a fan would fill wrongly.
  const std::uint32_t first = l.AddPoint({0, 0});
  // A polygon or line stores only its first point's index and a count, so its points must be added
  // one after another with no other shape's points between them.
  for (Vec2 p : {Vec2{30, 0}, Vec2{30, 10}, Vec2{10, 10}, Vec2{10, 30}, Vec2{0, 30}}) l.AddPoint(p);
  l.Add(engine::PolygonShape{first, 6}, {}, DrawPass::World);
  const std::uint32_t line = l.AddPoint({0, 0});
  l.AddPoint({100, 0});
  l.Add(engine::LineShape{line, 2, 4}, {}, DrawPass::World);

  EXPECT_NEAR(Area(Mesh(l, 0)), 800, 1e-3);
  EXPECT_NEAR(Area(Mesh(l, 1)), 800, 1e-2) << "turning keeps the area";
  // The four corners together lose a square of side 160 less a circle of radius 80, about 5494 of
  // 80000. Straight segments cut slightly inside the true arcs, hence the wide tolerance.
  EXPECT_NEAR(Area(Mesh(l, 2)), 80000 - (4 - kPi) * 6400, 20) << "rounded corners";
  // The size 60x30 is the full width and height, so the half axes are 30 and 15.
  EXPECT_NEAR(Area(Mesh(l, 3)), kPi * 30 * 15, kPi * 30 * 15 * 0.01) << "ellipse";
  EXPECT_NEAR(Area(Mesh(l, 4)), 30 * 10 + 10 * 20, 1e-3) << "a concave polygon, no overlap";
  // Exactly length times width, so the ends are flat and no caps are added.
  EXPECT_NEAR(Area(Mesh(l, 5)), 400, 1e-3) << "a 100 pixel line 4 wide";

  const TriangleMesh moved = Mesh(l, 0, {10, 20});
  // The rectangle is given by its centre: 100 - 40 / 2 = 80 across and 100 - 20 / 2 = 90 down is
  // its top left corner, which is the first vertex. The origin is then added.
  EXPECT_NEAR(moved.vertices[0].x, 80 + 10, 1e-3) << "moved to the viewport";
  EXPECT_NEAR(moved.vertices[0].y, 90 + 20, 1e-3);
}

TEST(Tessellate, ColoursAreEightBitStraightAlpha) {
  DrawList l;
  l.Add(engine::RectShape{{0, 0}, {1, 1}, 0, 0}, {1, 0.5f, 0, 0.25f}, DrawPass::World);
  const TriangleMesh m = Mesh(l, 0);
  EXPECT_EQ(m.vertices[0].r, 255);
  // Channels are rounded, not cut: 0.5 * 255 = 127.5 gives 128, and 0.25 * 255 = 63.75 gives 64.
  // Red stays 255 at this low alpha, since the colour is not multiplied by it.
  EXPECT_EQ(m.vertices[0].g, 128);
  EXPECT_EQ(m.vertices[0].b, 0);
  EXPECT_EQ(m.vertices[0].a, 64);
}

TEST(Tessellate, CurvesGetMoreSegmentsWhenLarger) {
  // The count is held between 12 and 128, so tiny circles still look round and huge ones stay
  // affordable.
  EXPECT_EQ(engine::CircleSegments(1), 12);
  EXPECT_LT(engine::CircleSegments(50), engine::CircleSegments(200));
  EXPECT_EQ(engine::CircleSegments(1e6f), 128);
}

TEST(Tessellate, VignetteIsClearInsideAndDarkAtTheEdge) {
  DrawList l;
  l.Add(engine::VignetteShape{0.4f, 0.3f, {0.5f, 0.5f}}, {0, 0, 0, 1}, DrawPass::Effects);
  l.Add(engine::VignetteShape{0.1f, 0.3f, {0.5f, 0.5f}}, {0, 0, 0, 1}, DrawPass::Effects);
  const TriangleMesh strong = Mesh(l, 0), weak = Mesh(l, 1);
  // The first ring is clear and closer to the centre the stronger the vignette.
  EXPECT_EQ(strong.vertices[0].a, 0);
  // 540 is the middle of the 1080 wide screen, so these are the first ring's distances from the
  // centre.
  const float strongInner = strong.vertices[0].x - 540, weakInner = weak.vertices[0].x - 540;
  EXPECT_LT(strongInner, weakInner);
  EXPECT_GT(strong.vertices.back().a, weak.vertices.back().a) << "darker at the edge";
  // The channels cannot be negative, so a sum of zero means that each is zero; only the alpha
  // varies across the rings.
  for (const auto& v : strong.vertices) EXPECT_EQ(v.r + v.g + v.b, 0) << "the vignette's colour";
}

TEST(Tessellate, ImagesWrapTheirTextureOverTiles) {
  struct Case {
    Vec2 offset, scale;
    std::size_t quads;
    float firstWidth;  // fraction of the box the first quad covers
    float firstU0;
  };
  const Case cases[] = {
      {{0, 0}, {1, 1}, 1, 1.0f, 0},
      {{0.25f, 0}, {1, 1}, 2, 0.75f, 0.25f},  // scrolled a quarter: the rest wraps round
      {{0, 0}, {2, 1}, 2, 0.5f, 0},           // tiled twice
      {{1.5f, 0}, {1, 1}, 2, 0.5f, 0.5f},     // whole repeats do not matter
  };
  for (const Case& c : cases) {
    TriangleMesh m;
    engine::TessellateImage(engine::ImageShape{{50, 50}, {100, 100}, 0, 0, c.offset, c.scale}, {}, {}, m);
    // Each quad has four vertices of its own. Neighbours cannot share them, because at the seam u
    // jumps from 1 back to 0. With an offset of 0.25 the first quad runs from u 0.25 to 1 over 75
    // pixels, and the second from 0 to 0.25 over the other 25.
    ASSERT_EQ(m.vertices.size(), c.quads * 4) << c.offset.x << " " << c.scale.x;
    EXPECT_NEAR(Area(m), 100 * 100, 1e-2);
    EXPECT_NEAR(m.vertices[1].x - m.vertices[0].x, 100 * c.firstWidth, 1e-3);
    EXPECT_NEAR(m.vertices[0].u, c.firstU0, 1e-5);
    // Repeats come from the extra quads, so no coordinate leaves the 0 to 1 range beyond rounding.
    for (const auto& v : m.vertices) {
      EXPECT_GE(v.u, -1e-5);
      EXPECT_LE(v.u, 1 + 1e-5);
      EXPECT_GE(v.v, -1e-5);
      EXPECT_LE(v.v, 1 + 1e-5);
    }
  }
}

TEST(Tessellate, TextAndGrainAreTheBackendsOwn) {
  DrawList l;
  l.Add(engine::TextShape{{0, 0}, l.AddString("Start"), 40, engine::TextAlign::Left}, {}, DrawPass::Canvas);
  l.Add(engine::FilmGrainShape{0.3f, 0.8f, 7}, {}, DrawPass::Effects);
  // Shared by both calls, so finding it empty at the end shows that neither refused command left
  // triangles behind.
  TriangleMesh m;
  EXPECT_FALSE(engine::Tessellate(l, l.commands()[0], {}, m));
  EXPECT_FALSE(engine::Tessellate(l, l.commands()[1], {}, m));
  EXPECT_TRUE(m.empty());
}

// ---- letterbox -------------------------------------------------------------------------------

TEST(Letterbox, FitsThePortraitScreenIntoAnyWindow) {
  struct Case {
    int w, h;
    engine::Letterbox box;
  };
  // The smaller of the two scales wins, sizes are rounded and the rest is split between the bars.
  // For 1920x1080 the scale is 1080 / 1920 = 0.5625, so the width is 607.5, rounded to 608, and
  // the left bar is (1920 - 608) / 2 = 656.
  const Case cases[] = {
      {1080, 1920, {0, 0, 1080, 1920}},
      {540, 960, {0, 0, 540, 960}},
      {1200, 1600, {150, 0, 900, 1600}},  // wide: bars left and right
      {1920, 1080, {656, 0, 608, 1080}},  // landscape
      {500, 1000, {0, 55, 500, 889}},     // tall: bars above and below
      {0, 0, {0, 0, 0, 0}},               // minimised
  };
  for (const Case& c : cases) EXPECT_EQ(engine::Letterbox::Fit({1080, 1920}, c.w, c.h), c.box) << c.w << "x" << c.h;
}

TEST(Letterbox, MapsWindowPointsToScreenPixels) {
  const engine::Letterbox box = engine::Letterbox::Fit({1080, 1920}, 1200, 1600);
  EXPECT_EQ(box.ToScreen({150, 0}), (Vec2{0, 0}));
  EXPECT_EQ(box.ToScreen({600, 800}), (Vec2{450, 800})) << "the centre";
  EXPECT_FALSE(box.Contains({100, 800})) << "on the left bar";
  EXPECT_TRUE(box.Contains({150, 0}));
  // The box starts at 150 and is 900 wide, so 1050 is the first column outside: the near edge
  // belongs to the viewport, the far edge does not.
  EXPECT_FALSE(box.Contains({1050, 800})) << "the right bar starts after the viewport";
  // Clamp works in screen pixels, so the left limit is 0 and not the bar's 150.
  EXPECT_EQ(box.Clamp({-20, 2000}).x, 0);
  EXPECT_LT(box.Clamp({-20, 2000}).y, 1600);
  EXPECT_EQ(box.ToOutput(box.ToScreen({333, 444})), (Vec2{333, 444}));
  // A high-density display: 600x800 points drawn on 1200x1600 pixels.
  EXPECT_EQ(engine::WindowToOutput({300, 400}, {600, 800}, {1200, 1600}), (Vec2{600, 800}));
}

TEST(Letterbox, WindowSizeForTheDisplay) {
  struct Case {
    Vec2 usable, window;
  };
  // The height is 85 % of the usable height and the width follows at 9:16, both cut to whole
  // pixels: 1040 gives 884 and 497. In the narrow case 95 % of the width, 380, is the tighter
  // limit and sets the height.
  const Case cases[] = {
      {{1920, 1040}, {497, 884}},    // a 1080p desktop: small, at most 540x960 and fits
      {{1366, 728}, {347, 618}},     // a laptop
      {{2560, 1400}, {669, 1190}},   // 1440p: larger than 540x960
      {{3840, 2120}, {1013, 1802}},  // 4K
      {{400, 2000}, {380, 675}},     // narrow and tall: limited by the width
      {{5000, 4000}, {1080, 1920}},  // never above the logical size
  };
  for (const Case& c : cases) EXPECT_EQ(engine::FitWindow(c.usable), c.window) << c.usable.x << "x" << c.usable.y;
}

}  // namespace
