/*
 * Turns shapes into indexed triangles appended to a caller's mesh. Tessellate picks a helper by
 * the shape held in the command, while images and plain textured quads have entry points of their
 * own. Each helper notes the current vertex count before adding vertices and offsets its indices
 * by it, so many commands can share one mesh until the caller clears it. Rects, ellipses and
 * images pass their points through BoxFrame, which rotates about the box's centre; the other
 * shapes are only shifted by the origin.
 */
#include "engine/tessellate.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

std::uint8_t Channel(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

Vertex MakeVertex(Vec2 p, Color c, float u = 0, float v = 0) {
  return {p.x, p.y, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), u, v};
}

// Index of the next vertex to be added. Take it before pushing a shape's vertices, or its
// triangles will point past them.
int Base(const TriangleMesh& m) { return static_cast<int>(m.vertices.size()); }

void Triangle(TriangleMesh& m, int a, int b, int c) {
  m.indices.push_back(a);
  m.indices.push_back(b);
  m.indices.push_back(c);
}

/// Maps a box's local offsets (centre origin, before rotation) to output pixels.
struct BoxFrame {
  Vec2 center;
  float cs, sn;
  // The origin moves the centre and not the local offsets, so it is unaffected by the rotation. At
  // 90 degrees the local offset (1, 0) lands at about (0, 1) from the centre.
  BoxFrame(Vec2 c, float degrees, Vec2 origin) : center(c + origin) {
    const float r = degrees * kPi / 180.0f;
    cs = std::cos(r);
    sn = std::sin(r);
  }
  Vec2 operator()(Vec2 local) const { return {center.x + local.x * cs - local.y * sn, center.y + local.x * sn + local.y * cs}; }
};

// A convex outline filled as a fan around `center`.
void Fan(TriangleMesh& m, Vec2 center, const std::vector<Vec2>& outline, Color color) {
  const int c = Base(m);
  m.vertices.push_back(MakeVertex(center, color));
  for (Vec2 p : outline) m.vertices.push_back(MakeVertex(p, color));
  const int n = static_cast<int>(outline.size());
  // The modulo closes the fan: with c = 10 and four outline points, the last triangle is 10, 14,
  // 11. An outline of n points gives n triangles.
  for (int i = 0; i < n; ++i) Triangle(m, c, c + 1 + i, c + 1 + (i + 1) % n);
}

void Rect(const RectShape& r, Color color, Vec2 origin, TriangleMesh& m) {
  const BoxFrame f(r.center, r.rotation, origin);
  const float hw = r.size.x * 0.5f, hh = r.size.y * 0.5f;
  // A radius beyond half the shorter side would make the corner arcs overlap: a 100 by 20 rect
  // asking for 30 gets 10. Sizes may be negative (mirrored), hence the absolute values.
  const float radius = std::min({r.radius, std::abs(hw), std::abs(hh)});
  // Rounding under half a pixel would hardly show, so four vertices replace the whole outline.
  if (radius < 0.5f) {
    const int b = Base(m);
    for (Vec2 p : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}}) m.vertices.push_back(MakeVertex(f(p), color));
    Triangle(m, b, b + 1, b + 2);
    Triangle(m, b, b + 2, b + 3);
    return;
  }
  // A quarter of the full circle's segments for each corner. Radius 10 gives 12 segments, so 3 per
  // corner; large radii stop at 24.
  const int per = std::clamp(CircleSegments(radius) / 4, 2, 24);
  const float ax = std::abs(hw) - radius, ay = std::abs(hh) - radius;
  // The corner order must match the angles below: arc k starts at k times 90 degrees, so the four
  // arcs join into one convex outline.
  const Vec2 corners[4] = {{ax, ay}, {-ax, ay}, {-ax, -ay}, {ax, -ay}};
  // Kept between calls to reuse its memory, one per thread; it must be cleared before use.
  static thread_local std::vector<Vec2> outline;
  outline.clear();
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= per; ++i) {
      const float a = (static_cast<float>(k) + static_cast<float>(i) / static_cast<float>(per)) * kPi * 0.5f;
      outline.push_back(f(corners[k] + Vec2{std::cos(a) * radius, std::sin(a) * radius}));
    }
  Fan(m, f({0, 0}), outline, color);
}

void Ellipse(const CircleShape& c, Color color, Vec2 origin, TriangleMesh& m) {
  const BoxFrame f(c.center, c.rotation, origin);
  const float rx = c.size.x * 0.5f, ry = c.size.y * 0.5f;
  // The longer half-axis sets the count, so a flat ellipse stays smooth along its long side.
  const int n = CircleSegments(std::max(std::abs(rx), std::abs(ry)));
  static thread_local std::vector<Vec2> outline;
  outline.clear();
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    outline.push_back(f({std::cos(a) * rx, std::sin(a) * ry}));
  }
  Fan(m, f({0, 0}), outline, color);
}

// Twice the signed area of triangle o, a, b; the sign tells on which side of the line from o to a
// the point b lies. For (0,0), (1,0), (0,1) it is 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  // Mixed signs mean outside, which holds for either winding. A point on an edge counts as inside,
  // so a corner touching a candidate ear blocks it.
  return !(neg && pos);
}

// Ear clipping: fills any simple polygon, convex or not.
void Polygon(const Vec2* pts, std::uint32_t count, Color color, Vec2 origin, TriangleMesh& m) {
  const int n = static_cast<int>(count);
  const int b = Base(m);
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2 p = pts[i], q = pts[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
    m.vertices.push_back(MakeVertex(p + origin, color));
  }
  // The sign of the shoelace sum gives the winding. Multiplying by it makes convex corners
  // positive below, whichever way the points run.
  const float orient = area >= 0 ? 1.0f : -1.0f;
  std::vector<int> left(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) left[static_cast<std::size_t>(i)] = i;
  int guard = 2 * n;
  while (left.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
      const int ia = left[(i + left.size() - 1) % left.size()], ib = left[i], ic = left[(i + 1) % left.size()];
      const Vec2 a = pts[ia], bb = pts[ib], c = pts[ic];
      if (Cross(a, bb, c) * orient <= 0) continue;  // a reflex corner is no ear
      bool empty = true;
      for (int j : left)
        if (j != ia && j != ib && j != ic && InTriangle(pts[j], a, bb, c)) {
          empty = false;
          break;
        }
      if (!empty) continue;
      Triangle(m, b + ia, b + ib, b + ic);
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      // Erasing shifted the positions in `left`, so the scan restarts from the first remaining
      // corner.
      break;
    }
    if (!clipped) break;  // not a simple polygon: fill the rest as a fan
  }
  // Normally three corners remain and this adds one triangle; after an early break it fans out
  // whatever is left.
  for (std::size_t i = 1; i + 1 < left.size(); ++i) Triangle(m, b + left[0], b + left[i], b + left[i + 1]);
}

void Polyline(const Vec2* pts, std::uint32_t count, float width, Color color, Vec2 origin, TriangleMesh& m) {
  const float hw = std::max(width, 1.0f) * 0.5f;  // thinner than a pixel still shows
  Vec2 prevNormal{};
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    const Vec2 a = pts[i] + origin, c = pts[i + 1] + origin;
    const Vec2 d = c - a;
    const float len = std::hypot(d.x, d.y);
    // A repeated point has no direction, and dividing by its length would fail. `prevNormal` keeps
    // the last drawn segment's value.
    if (len <= 0) continue;
    // Perpendicular to the segment and half the width long: a 4 pixel line from (0,0) to (10,0)
    // gets (0, 2).
    const Vec2 n{-d.y / len * hw, d.x / len * hw};
    const int b = Base(m);
    for (Vec2 p : {a + n, c + n, c - n, a - n}) m.vertices.push_back(MakeVertex(p, color));
    Triangle(m, b, b + 1, b + 2);
    Triangle(m, b, b + 2, b + 3);
    // The side that gapes depends on the turn, so both sides get a triangle. If the earlier
    // segments were all skipped, `prevNormal` is still zero and these triangles have no area.
    if (i > 0) {  // bevel the joint with the previous segment
      const int j = Base(m);
      for (Vec2 p : {a, a + prevNormal, a + n, a - prevNormal, a - n}) m.vertices.push_back(MakeVertex(p, color));
      Triangle(m, j, j + 1, j + 2);
      Triangle(m, j, j + 3, j + 4);
    }
    prevNormal = n;
  }
}

// Rings of an ellipse around the centre, clear inside the first, fading to the colour's full
// strength at the last; the outermost reaches past the screen's corners.
void VignetteRings(const VignetteShape& v, Color color, Vec2 screen, Vec2 origin, TriangleMesh& m) {
  // Radii are fractions of half the screen. Intensity 0 starts the fade at 1, intensity 1 at 0.15.
  const float inner = 1.0f - 0.85f * v.intensity;
  const float fade = 0.25f + 0.75f * v.smoothness;
  const float strength = std::clamp(0.35f + 0.9f * v.intensity, 0.0f, 0.95f) * color.a;
  struct Ring {
    float radius, alpha;
  };
  // The middle alphas are 3t² - 2t³ at t = 1/3 and 2/3, so linear blending between rings
  // approximates a smooth fade. In these units the corners lie about 1.414 from a centred
  // vignette, inside the last ring's minimum of 1.6.
  const Ring rings[] = {{inner, 0},
                        {inner + fade / 3, 0.259f * strength},
                        {inner + fade * 2 / 3, 0.741f * strength},
                        {inner + fade, strength},
                        {std::max(inner + fade, 1.5f) + 0.1f, strength}};
  const Vec2 c{v.center.x * screen.x + origin.x, v.center.y * screen.y + origin.y};
  const Vec2 half{screen.x * 0.5f, screen.y * 0.5f};
  const int segments = 48;
  const int b = Base(m);
  for (const Ring& r : rings)
    for (int i = 0; i < segments; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / segments;
      m.vertices.push_back(
          MakeVertex({c.x + std::cos(a) * half.x * r.radius, c.y + std::sin(a) * half.y * r.radius}, {color.r, color.g, color.b, r.alpha}));
    }
  // The 5 must equal the number of rings. Each pass joins a ring to the next, whose matching
  // vertex is `segments` further on; nothing covers the area inside the first ring.
  for (int ring = 0; ring + 1 < 5; ++ring)
    for (int i = 0; i < segments; ++i) {
      const int i0 = b + ring * segments + i, i1 = b + ring * segments + (i + 1) % segments;
      Triangle(m, i0, i1, i1 + segments);
      Triangle(m, i0, i1 + segments, i0 + segments);
    }
}

}  // namespace

// About one segment per 6 pixels of circumference: radius 50 gives 52.4, rounded up to 53. The
// limits keep small circles round and large ones affordable.
int CircleSegments(float radius) { return std::clamp(static_cast<int>(std::ceil(2 * kPi * radius / 6.0f)), 12, 128); }

bool Tessellate(const DrawList& list, const DrawCommand& c, Vec2 origin, TriangleMesh& out) {
  const auto& pts = list.points();
  if (auto* r = std::get_if<RectShape>(&c.shape)) return Rect(*r, c.color, origin, out), true;
  if (auto* e = std::get_if<CircleShape>(&c.shape)) return Ellipse(*e, c.color, origin, out), true;
  if (auto* p = std::get_if<PolygonShape>(&c.shape)) {
    // Too few points still counts as handled: the result is true with nothing appended. The check
    // also keeps an empty shape from indexing the point list.
    if (p->count >= 3) Polygon(&pts[p->first], p->count, c.color, origin, out);
    return true;
  }
  if (auto* l = std::get_if<LineShape>(&c.shape)) {
    if (l->count >= 2) Polyline(&pts[l->first], l->count, l->width, c.color, origin, out);
    return true;
  }
  if (auto* v = std::get_if<VignetteShape>(&c.shape)) return VignetteRings(*v, c.color, list.screen(), origin, out), true;
  return false;
}

void AddQuad(TriangleMesh& out, ScreenRect d, ScreenRect uv, Color color) {
  const int b = Base(out);
  out.vertices.push_back(MakeVertex({d.x, d.y}, color, uv.x, uv.y));
  out.vertices.push_back(MakeVertex({d.x + d.w, d.y}, color, uv.x + uv.w, uv.y));
  out.vertices.push_back(MakeVertex({d.x + d.w, d.y + d.h}, color, uv.x + uv.w, uv.y + uv.h));
  out.vertices.push_back(MakeVertex({d.x, d.y + d.h}, color, uv.x, uv.y + uv.h));
  Triangle(out, b, b + 1, b + 2);
  Triangle(out, b, b + 2, b + 3);
}

void TessellateImage(const ImageShape& s, Color color, Vec2 origin, TriangleMesh& out) {
  const BoxFrame f(s.center, s.rotation, origin);
  // A scale of 0 would show nothing of the texture; mirroring is the box's (a negative size).
  const float su = s.uvScale.x == 0 ? 1 : std::abs(s.uvScale.x), sv = s.uvScale.y == 0 ? 1 : std::abs(s.uvScale.y);
  const float u0 = s.uvOffset.x, v0 = s.uvOffset.y;
  // Splits [lo, lo + span] at whole numbers: each piece [a, b] lies in one repeat k.
  const auto pieces = [](float lo, float span, auto&& emit) {
    float a = lo;
    for (int guard = 0; a < lo + span - 1e-6f && guard < 64; ++guard) {
      const float k = std::floor(a + 1e-6f);
      const float b = std::min(lo + span, k + 1);
      emit(a, b, k);
      a = b;
    }
  };
  pieces(u0, su, [&](float ua, float ub, float ku) {
    pieces(v0, sv, [&](float va, float vb, float kv) {
      // Maps the piece's share of the span back onto the box, from -0.5 to 0.5 of its size. With
      // u0 = 0.75, su = 1.5 and width 300, ua = 1 lands at x = -100. A negative size mirrors the
      // picture here.
      const float x0 = ((ua - u0) / su - 0.5f) * s.size.x, x1 = ((ub - u0) / su - 0.5f) * s.size.x;
      const float y0 = ((va - v0) / sv - 0.5f) * s.size.y, y1 = ((vb - v0) / sv - 0.5f) * s.size.y;
      const int b = Base(out);
      // Subtracting the repeat brings coordinates into 0..1: the piece [2, 2.25] samples 0 to
      // 0.25.
      out.vertices.push_back(MakeVertex(f({x0, y0}), color, ua - ku, va - kv));
      out.vertices.push_back(MakeVertex(f({x1, y0}), color, ub - ku, va - kv));
      out.vertices.push_back(MakeVertex(f({x1, y1}), color, ub - ku, vb - kv));
      out.vertices.push_back(MakeVertex(f({x0, y1}), color, ua - ku, vb - kv));
      Triangle(out, b, b + 1, b + 2);
      Triangle(out, b, b + 2, b + 3);
    });
  });
}

}  // namespace engine
