/*
 * Checks 2D geometry by measuring it rather than by comparing vertex lists: outlines and meshes
 * are reduced to an area, and the shade around a polygon is sampled point by point for how many
 * triangles cover it. Expected values come from plain formulas, with a tolerance where curves are
 * approximated by straight segments. The second half checks the arithmetic that fits a portrait
 * screen into a window and maps points between the two.
 */
#include "engine/render/tessellate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/letterbox.h"

namespace {

using engine::TriangleMesh;
using engine::Vec2;

constexpr float kPi = 3.14159265358979323846f;

// Filled area of the mesh: the sum of its triangles' areas (each counted unsigned).
double Area(const TriangleMesh& m) {
  double a = 0;
  // Writing i + 2 on the left avoids an unsigned underflow for an empty mesh, which gives area 0.
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const auto& p = m.vertices[static_cast<std::size_t>(m.indices[i])];
    const auto& q = m.vertices[static_cast<std::size_t>(m.indices[i + 1])];
    const auto& r = m.vertices[static_cast<std::size_t>(m.indices[i + 2])];
    // The cross product is twice the triangle's area. Taking its absolute value makes winding
    // irrelevant, but triangles that overlap are counted twice.
    a += std::abs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5;
  }
  return a;
}

// Area inside a closed outline (shoelace).
double Area(const std::vector<Vec2>& outline) {
  double a = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    // The modulo joins the last point back to the first, so callers pass the outline without
    // repeating its start.
    const Vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return std::abs(a) * 0.5;
}

TEST(Tessellate, OutlinesEncloseTheirShapesArea) {
  std::vector<Vec2> o;
  engine::Outline(engine::RectShape{{100, 100}, {40, 20}, 0, 0}, {}, o);
  EXPECT_EQ(o.size(), 4u);
  EXPECT_NEAR(Area(o), 800, 1e-3);
  // The same vector is passed again uncleared, so these checks also rely on Outline replacing the
  // earlier points.
  engine::Outline(engine::RectShape{{100, 100}, {40, 20}, 30, 0}, {}, o);
  EXPECT_NEAR(Area(o), 800, 1e-2) << "turning keeps the area";
  engine::Outline(engine::RectShape{{300, 300}, {-400, 200}, 0, 80}, {}, o);
  // The box holds 400 x 200 = 80000. Each corner loses an 80 x 80 square less a quarter circle, so
  // the four together lose (4 - pi) * 6400, about 5494.
  EXPECT_NEAR(Area(o), 80000 - (4 - kPi) * 6400, 20) << "rounded corners; a mirrored box is the same box";
  engine::Outline(engine::RectShape{{0, 0}, {40, 20}, 0, 500}, {}, o);
  // The radius 500 is cut to half the short side, 10. That leaves a 20 x 20 middle and two half
  // circles of radius 10, about 714 in all.
  EXPECT_NEAR(Area(o), 20 * 20 + kPi * 100, 10) << "a radius beyond the short side makes round ends";
  engine::Outline(engine::CircleShape{{100, 100}, {60, 30}, 15}, {}, o);
  EXPECT_NEAR(Area(o), kPi * 30 * 15, kPi * 30 * 15 * 0.01) << "ellipse";

  engine::Outline(engine::RectShape{{100, 100}, {40, 20}, 0, 0}, {10, 20}, o);
  // The first point is the top left corner: 100 - 40 / 2 = 80 and 100 - 20 / 2 = 90, before the
  // origin is added.
  EXPECT_NEAR(o[0].x, 80 + 10, 1e-3) << "moved to the viewport";
  EXPECT_NEAR(o[0].y, 90 + 20, 1e-3);
  engine::Outline(engine::RectShape{{100, 100}, {40, 20}, 90, 0}, {}, o);
  // With y pointing down, the corner's offset from the centre (-20, -10) turns into (10, -20),
  // which lands on (110, 80).
  EXPECT_NEAR(o[0].x, 110, 1e-3) << "a quarter turn clockwise on screen";
  EXPECT_NEAR(o[0].y, 80, 1e-3);
}

TEST(Tessellate, LinesHaveTheirWidthAndColour) {
  TriangleMesh m;
  const Vec2 straight[] = {{0, 0}, {100, 0}};
  engine::TessellateLine(straight, 2, 4, {1, 0.5f, 0, 0.25f}, {}, m);
  EXPECT_NEAR(Area(m), 400, 1e-3) << "a 100 pixel line 4 wide";
  EXPECT_EQ(m.vertices[0].r, 255);
  // Channels are rounded to the nearest value, not cut: 0.5 * 255 = 127.5 gives 128, and 0.25 *
  // 255 = 63.75 gives 64 below.
  EXPECT_EQ(m.vertices[0].g, 128);
  EXPECT_EQ(m.vertices[0].b, 0);
  EXPECT_EQ(m.vertices[0].a, 64) << "8-bit straight alpha";
  m.Clear();
  const Vec2 hair[] = {{0, 0}, {0, 50}};
  engine::TessellateLine(hair, 2, 0.1f, {}, {}, m);
  EXPECT_NEAR(Area(m), 50, 1e-3) << "never thinner than a pixel";
  m.Clear();
  const Vec2 bent[] = {{0, 0}, {50, 0}, {50, 50}};
  engine::TessellateLine(bent, 3, 4, {}, {}, m);
  // The two segments are 50 x 4 each, 400 together. The join must add something, yet less than a
  // square of the line's width.
  EXPECT_GT(Area(m), 400) << "two segments and the bevel between them";
  EXPECT_LT(Area(m), 400 + 4 * 4);
  m.Clear();
  const Vec2 still[] = {{5, 5}, {5, 5}};
  engine::TessellateLine(still, 2, 4, {}, {}, m);
  EXPECT_TRUE(m.empty()) << "a line of no length draws nothing";
}

TEST(Tessellate, CurvesGetMoreSegmentsWhenLarger) {
  // Even a radius of 1 gets 12 segments, and a radius of a million stops at 128, which bounds the
  // vertex count.
  EXPECT_EQ(engine::CircleSegments(1), 12);
  EXPECT_LT(engine::CircleSegments(50), engine::CircleSegments(200));
  EXPECT_EQ(engine::CircleSegments(1e6f), 128);
}

TEST(Tessellate, VignetteIsClearInsideAndDarkAtTheEdge) {
  const engine::VignetteShape strong{0.5f, 0.3f, {0.5f, 0.5f}}, weak{0.1f, 0.3f, {0.5f, 0.5f}},
      off{0, 0.3f, {0.5f, 0.5f}};
  EXPECT_EQ(engine::VignetteAlpha(strong, 0), 0) << "clear in the middle";
  EXPECT_EQ(engine::VignetteAlpha(strong, engine::VignetteClearRadius(strong)), 0);
  EXPECT_LT(engine::VignetteClearRadius(strong), engine::VignetteClearRadius(weak))
      << "a stronger one reaches further in";
  EXPECT_GT(engine::VignetteAlpha(strong, 1.4f), engine::VignetteAlpha(weak, 1.4f)) << "and is darker in the corners";
  EXPECT_GT(engine::VignetteAlpha(weak, 1.4f), 0) << "a weak one still darkens the corners";
  EXPECT_EQ(engine::VignetteAlpha(off, 1.4f), 0) << "intensity 0: nothing";
  // Starts below any valid alpha, so the first sample in the clear middle, which is 0, passes the
  // comparison.
  float last = -1;
  for (float r = 0; r <= 1.5f; r += 0.05f) {
    const float a = engine::VignetteAlpha(strong, r);
    EXPECT_GE(a, last) << "darker further out, r " << r;
    EXPECT_LE(a, 1);
    last = a;
  }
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
    // The texture is cut where it repeats. Offset 0.25 gives one quad with u from 0.25 to 1 over
    // 0.75 of the box, and a second with u from 0 to 0.25 over the rest. Offset 1.5 first drops to
    // 0.5, so the cut falls in the middle.
    engine::TessellateImage(engine::ImageShape{{50, 50}, {100, 100}, 0, 0, c.offset, c.scale}, {}, {}, m);
    ASSERT_EQ(m.vertices.size(), c.quads * 4) << c.offset.x << " " << c.scale.x;
    EXPECT_NEAR(Area(m), 100 * 100, 1e-2);
    EXPECT_NEAR(m.vertices[1].x - m.vertices[0].x, 100 * c.firstWidth, 1e-3);
    EXPECT_NEAR(m.vertices[0].u, c.firstU0, 1e-5);
    // Every coordinate stays within one copy of the texture, up to rounding, so the repeat comes
    // from the geometry and not from the sampler's wrap mode.
    for (const auto& v : m.vertices) {
      EXPECT_GE(v.u, -1e-5);
      EXPECT_LE(v.u, 1 + 1e-5);
      EXPECT_GE(v.v, -1e-5);
      EXPECT_LE(v.v, 1 + 1e-5);
    }
  }
}

// ---- letterbox -------------------------------------------------------------------------------

// How many of the mesh's triangles hold `p` (strictly inside).
int Cover(const TriangleMesh& m, Vec2 p) {
  int n = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const engine::Vertex* v[3];
    for (int k = 0; k < 3; ++k) v[k] = &m.vertices[static_cast<std::size_t>(m.indices[i + k])];
    // One cross product per edge tells which side of it p lies on. All positive or all negative
    // means inside, so either winding works; a point exactly on an edge gives 0 and is not
    // counted.
    double s[3];
    for (int k = 0; k < 3; ++k) {
      const engine::Vertex& a = *v[k];
      const engine::Vertex& b = *v[(k + 1) % 3];
      s[k] = (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
    }
    n += (s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0);
  }
  return n;
}

bool Inside(const std::vector<Vec2>& polygon, Vec2 p) {  // even-odd
  bool in = false;
  // j trails i by one and starts at the last point, which closes the polygon. For an empty polygon
  // j wraps round, but the loop body does not run.
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Vec2 a = polygon[i], b = polygon[j];
    // The first condition holds only when the edge's ends lie on different sides of p.y, so b.y -
    // a.y cannot be zero in the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

TEST(Tessellate, TheShadeCoversTheAreaOutsideThePolygonOnce) {
  struct Case {
    const char* what;
    std::vector<Vec2> polygon;
  };
  const Case cases[] = {
      {"a beam from above reaching past the bottom", {{250, 100}, {330, 100}, {700, 1100}, {-300, 1100}}},
      {"the same turned the other way round", {{-300, 1100}, {700, 1100}, {330, 100}, {250, 100}}},
      {"a triangle inside", {{100, 200}, {400, 300}, {200, 700}}},
      {"a polygon wholly outside", {{600, 100}, {800, 100}, {700, 300}}},
      {"a polygon over everything", {{-10, -10}, {600, -10}, {600, 1000}, {-10, 1000}}},
      {"two points: no polygon", {{0, 0}, {100, 100}}},
  };
  const engine::ScreenRect area{0, 0, 540, 960};
  const Vec2 origin{20, 30};  // the viewport's corner in the window
  for (const Case& c : cases) {
    TriangleMesh m;
    engine::TessellateShade(c.polygon.data(), static_cast<std::uint32_t>(c.polygon.size()), area, {0, 0, 0, 0.25f},
                            origin, m);
    int wrong = 0;
    // The fractional starts and steps keep the samples off whole coordinates, where upright and
    // level edges lie and Cover would count nothing.
    for (float y = 3.37f; y < area.h; y += 17.3f)
      for (float x = 2.71f; x < area.w; x += 13.1f) {
        const bool clear = c.polygon.size() >= 3 && Inside(c.polygon, {x, y});
        // The polygon is given relative to the area and the mesh is in window coordinates, so the
        // origin is added for Cover alone. A count of 2 is wrong too: a translucent shade drawn
        // twice would be darker there.
        wrong += Cover(m, {x + origin.x, y + origin.y}) != (clear ? 0 : 1);
      }
    EXPECT_EQ(wrong, 0) << c.what;
    for (const engine::Vertex& v : m.vertices) {
      EXPECT_GE(v.x, origin.x - 1e-3f) << c.what << ": within the area";
      EXPECT_LE(v.x, origin.x + area.w + 1e-3f) << c.what;
      EXPECT_GE(v.y, origin.y - 1e-3f) << c.what;
      EXPECT_LE(v.y, origin.y + area.h + 1e-3f) << c.what;
      EXPECT_EQ(v.a, 64) << c.what;
    }
  }
}

TEST(Letterbox, FitsThePortraitScreenIntoAnyWindow) {
  struct Case {
    int w, h;
    engine::Letterbox box;
  };
  // In 1200x1600 the height decides: 1600 * 9 / 16 = 900 wide, leaving (1200 - 900) / 2 = 150 on
  // each side. In 500x1000 the width decides: 500 * 16 / 9 rounds to 889, and the 111 left over
  // puts the box at 55.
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
  // The viewport is half open: it starts at 150, is 900 wide, and 1050 is already outside.
  EXPECT_FALSE(box.Contains({1050, 800})) << "the right bar starts after the viewport";
  // Clamp answers in screen pixels, so the left limit is 0 and not the viewport's 150, and y ends
  // below the height of 1600.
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
  // The height is 85% of the usable height and the width follows at 9:16, both cut to whole
  // numbers: 1040 gives 884, and 884 * 9 / 16 = 497.25 gives 497. When the width limits, 95% of it
  // is used: 400 gives 380, and 380 * 16 / 9 gives 675.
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
