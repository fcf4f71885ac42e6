/*
 * Turns shapes into outline points or into vertices and triangle indices. The Outline functions
 * replace their output vector, while the line, image, quad and shade functions append to a mesh,
 * so several shapes can share one. Appending follows a fixed order: note the current vertex count,
 * push the new vertices, then push indices counted from that note. Boxes, ellipses and images
 * first work in local offsets and pass through BoxFrame to be turned and moved.
 */
#include "engine/render/tessellate.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Clamping comes before scaling, so an out-of-range colour saturates instead of wrapping in 8
// bits; 0.5 gives 127.5, which rounds to 128.
std::uint8_t Channel(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

Vertex MakeVertex(Vec2 p, Color c, float u = 0, float v = 0) {
  return {p.x, p.y, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), u, v};
}

// Index the next pushed vertex will get. Read it before pushing, or the indices point past the new
// shape.
int Base(const TriangleMesh& m) { return static_cast<int>(m.vertices.size()); }

void Triangle(TriangleMesh& m, int a, int b, int c) {
  m.indices.push_back(a);
  m.indices.push_back(b);
  m.indices.push_back(c);
}

// Expects four vertices from b on, in order around the perimeter, and cuts them along the diagonal
// from b to b + 2.
void Quad(TriangleMesh& m, int b) {
  Triangle(m, b, b + 1, b + 2);
  Triangle(m, b, b + 2, b + 3);
}

/// Maps a box's local offsets (centre origin, before turning) to output pixels.
struct BoxFrame {
  Vec2 center;
  float cs, sn;
  // Sine and cosine are computed once per shape and reused for each point. At 90 degrees the local
  // offset (1, 0) becomes (0, 1).
  BoxFrame(Vec2 c, float degrees, Vec2 origin) : center(c + origin) {
    const float r = degrees * kDegToRad;
    cs = std::cos(r);
    sn = std::sin(r);
  }
  Vec2 operator()(Vec2 local) const {
    return {center.x + local.x * cs - local.y * sn, center.y + local.x * sn + local.y * cs};
  }
};

// Splits the convex polygon `in` by the line through a and b into the part on its left (cross
// product >= 0 times `side`) and the rest. Both parts get the same points where the line cuts
// an edge, so they meet without a gap or an overlap.
void Split(const std::vector<Vec2>& in, Vec2 a, Vec2 b, float side, std::vector<Vec2>& left, std::vector<Vec2>& right) {
  // Both outputs are emptied first, so neither may be the same vector as `in`.
  left.clear();
  right.clear();
  const Vec2 d = b - a;
  const auto value = [&](Vec2 p) { return side * (d.x * (p.y - a.y) - d.y * (p.x - a.x)); };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Vec2 p = in[i], q = in[(i + 1) % in.size()];
    const float vp = value(p), vq = value(q);
    (vp >= 0 ? left : right).push_back(p);
    // The ends lie on different sides, so vp - vq cannot be zero. With vp = 3 and vq = -1, t is
    // 0.75 and the cut lies three quarters of the way to q.
    if ((vp >= 0) != (vq >= 0)) {
      const float t = vp / (vp - vq);
      const Vec2 cut{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
      left.push_back(cut);
      right.push_back(cut);
    }
  }
  // One or two points enclose no area, as when the line only touches a corner.
  if (left.size() < 3) left.clear();
  if (right.size() < 3) right.clear();
}

// Works for convex polygons only, since each triangle starts at the first point; n points give n -
// 2 triangles.
void Fan(TriangleMesh& m, const std::vector<Vec2>& polygon, Color color) {
  const int b = Base(m);
  for (Vec2 p : polygon) m.vertices.push_back(MakeVertex(p, color));
  for (int i = 1; i + 1 < static_cast<int>(polygon.size()); ++i) Triangle(m, b, b + i, b + i + 1);
}

float Smoothstep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

// Aims at about 6 pixels of arc per segment: radius 50 gives 314.2 / 6, rounded up to 53. Small
// circles still get 12.
int CircleSegments(float radius) { return std::clamp(static_cast<int>(std::ceil(2 * kPi * radius / 6.0f)), 12, 128); }

void Outline(const RectShape& r, Vec2 origin, std::vector<Vec2>& out) {
  out.clear();
  const BoxFrame f(r.center, r.rotation, origin);
  const float hw = std::abs(r.size.x) * 0.5f, hh = std::abs(r.size.y) * 0.5f;
  // A corner radius cannot exceed half the shorter side. A 100 by 20 box with radius 30 gets 10,
  // which makes its short ends half circles.
  const float radius = std::min({r.radius, hw, hh});
  if (radius < 0.5f) {
    for (Vec2 p : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}}) out.push_back(f(p));
    return;
  }
  // Segments per quarter turn: radius 20 gives 21 / 4 = 5, so each corner emits 6 points, both
  // ends included.
  const int per = std::clamp(CircleSegments(radius) / 4, 4, 32);
  const float ax = hw - radius, ay = hh - radius;
  // Arc centres in the order of the quadrants: corner k sweeps from k to k + 1 quarter turns, so
  // the points run round the box without crossing.
  const Vec2 corners[4] = {{ax, ay}, {-ax, ay}, {-ax, -ay}, {ax, -ay}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= per; ++i) {
      const float a = (static_cast<float>(k) + static_cast<float>(i) / static_cast<float>(per)) * kPi * 0.5f;
      out.push_back(f(corners[k] + Vec2{std::cos(a) * radius, std::sin(a) * radius}));
    }
}

void Outline(const CircleShape& c, Vec2 origin, std::vector<Vec2>& out) {
  out.clear();
  const BoxFrame f(c.center, c.rotation, origin);
  const float rx = std::abs(c.size.x) * 0.5f, ry = std::abs(c.size.y) * 0.5f;
  const int n = CircleSegments(std::max(rx, ry));
  // Stops before the full turn, so the first point is not repeated at the end.
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    out.push_back(f({std::cos(a) * rx, std::sin(a) * ry}));
  }
}

void TessellateLine(const Vec2* pts, std::uint32_t count, float width, Color color, Vec2 origin, TriangleMesh& m) {
  const float hw = std::max(width, 1.0f) * 0.5f;  // thinner than a pixel still shows
  Vec2 prevNormal{};
  bool havePrev = false;
  // Written as i + 1 < count because count is unsigned: count - 1 would wrap for an empty line.
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    const Vec2 a = pts[i] + origin, c = pts[i + 1] + origin;
    const Vec2 d = c - a;
    const float len = std::hypot(d.x, d.y);
    // Repeated points have no direction and would divide by zero. prevNormal is left alone, so the
    // next real segment still joins the last one.
    if (len <= 0) continue;
    // Perpendicular to the segment and half the width long: from (0, 0) to (10, 0) at width 4 it
    // is (0, 2).
    const Vec2 n{-d.y / len * hw, d.x / len * hw};
    const int b = Base(m);
    for (Vec2 p : {a + n, c + n, c - n, a - n}) m.vertices.push_back(MakeVertex(p, color));
    Quad(m, b);
    if (havePrev) {  // bevel the joint with the previous segment
      const int j = Base(m);
      // One triangle for each side of the joint. Whichever way the line turns, one of them fills
      // the outer notch, so the turn direction need not be tested.
      for (Vec2 p : {a, a + prevNormal, a + n, a - prevNormal, a - n}) m.vertices.push_back(MakeVertex(p, color));
      Triangle(m, j, j + 1, j + 2);
      Triangle(m, j, j + 3, j + 4);
    }
    prevNormal = n;
    havePrev = true;
  }
}

void TessellateShade(const Vec2* polygon, std::uint32_t count, ScreenRect area, Color color, Vec2 origin,
                     TriangleMesh& out) {
  if (area.w <= 0 || area.h <= 0) return;
  std::vector<Vec2> rest = {{area.x + origin.x, area.y + origin.y},
                            {area.x + area.w + origin.x, area.y + origin.y},
                            {area.x + area.w + origin.x, area.y + area.h + origin.y},
                            {area.x + origin.x, area.y + area.h + origin.y}};
  float twiceArea = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Vec2 p = polygon[i], q = polygon[(i + 1) % count];
    twiceArea += p.x * q.y - q.x * p.y;
  }
  // The sign of twiceArea tells which way round the points run, so a zero area leaves no inside to
  // spare. The negated test also catches NaN.
  if (count < 3 || !(std::abs(twiceArea) > 0)) return Fan(out, rest, color);
  // What lies outside each edge in turn, cut from what is left of the area: pieces that tile the
  // area around the polygon.
  const float side = twiceArea > 0 ? 1.0f : -1.0f;
  std::vector<Vec2> inside, outside;
  for (std::uint32_t i = 0; i < count && !rest.empty(); ++i) {
    // For a 100 by 100 area and a polygon from 25 to 75 on both axes, the four cuts take 2500,
    // 1875, 1875 and 1250 pixels. That is 7500, the area less the polygon, with nothing covered
    // twice.
    Split(rest, polygon[i] + origin, polygon[(i + 1) % count] + origin, side, inside, outside);
    if (!outside.empty()) Fan(out, outside, color);
    rest.swap(inside);
  }
}

void AddQuad(TriangleMesh& out, ScreenRect d, ScreenRect uv, Color color) {
  const int b = Base(out);
  out.vertices.push_back(MakeVertex({d.x, d.y}, color, uv.x, uv.y));
  out.vertices.push_back(MakeVertex({d.x + d.w, d.y}, color, uv.x + uv.w, uv.y));
  out.vertices.push_back(MakeVertex({d.x + d.w, d.y + d.h}, color, uv.x + uv.w, uv.y + uv.h));
  out.vertices.push_back(MakeVertex({d.x, d.y + d.h}, color, uv.x, uv.y + uv.h));
  Quad(out, b);
}

void TessellateImage(const ImageShape& s, Color color, Vec2 origin, TriangleMesh& out) {
  const BoxFrame f(s.center, s.rotation, origin);
  ImagePieces(s, [&](ScreenRect box, ScreenRect uv) {
    // Tiles share no vertices, because texture coordinates jump from 1 back to 0 at a seam. An
    // offset of 0.5 at scale 1 gives two quads, with u from 0.5 to 1 and from 0 to 0.5.
    const int b = Base(out);
    out.vertices.push_back(MakeVertex(f({box.x, box.y}), color, uv.x, uv.y));
    out.vertices.push_back(MakeVertex(f({box.x + box.w, box.y}), color, uv.x + uv.w, uv.y));
    out.vertices.push_back(MakeVertex(f({box.x + box.w, box.y + box.h}), color, uv.x + uv.w, uv.y + uv.h));
    out.vertices.push_back(MakeVertex(f({box.x, box.y + box.h}), color, uv.x, uv.y + uv.h));
    Quad(out, b);
  });
}

float VignetteClearRadius(const VignetteShape& v) { return 1.0f - 0.85f * std::clamp(v.intensity, 0.0f, 1.0f); }

// With intensity 0.5 and smoothness 1 the clear radius is 0.575, the strength 0.8 and the fade 1,
// so radius 1.075 is halfway through the fade and gives 0.4.
float VignetteAlpha(const VignetteShape& v, float radius) {
  const float fade = 0.25f + 0.75f * std::clamp(v.smoothness, 0.0f, 1.0f);
  const float strength = std::clamp(0.35f + 0.9f * v.intensity, 0.0f, 0.95f);
  // Needed because strength starts at 0.35 even at intensity 0, which would still darken the
  // corners beyond radius 1.
  if (!(v.intensity > 0)) return 0;
  return strength * Smoothstep((radius - VignetteClearRadius(v)) / fade);
}

}  // namespace engine
