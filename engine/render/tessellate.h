#pragma once
// Draw commands as geometry a backend can hand to its drawing calls: outlines of boxes and
// ellipses (for a polygon fill), triangles of lines, of tiled images and of the shade outside a
// polygon (for a triangle list), and the vignette's darkening as a function of the distance from
// its centre.
//
//   std::vector<engine::Vec2> outline;
//   engine::Outline(rect, origin, outline);                          // then fill the polygon
//   engine::TessellateLine(points, count, width, color, origin, mesh);
//   engine::TessellateImage(image, color, origin, mesh);              // one quad per tile
//
// Everything is in output pixels: screen pixels moved by `origin`, the viewport's corner.
// Vertices carry 8-bit straight-alpha colours and texture coordinates in 0..1. Curves get more
// segments the larger they are on screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/draw_list.h"

namespace engine {

/// The layout of SDL_Vertex, so a backend hands the buffer over as it is.
struct Vertex {
  float x = 0, y = 0;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  float u = 0, v = 0;
};

struct TriangleMesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;  // three per triangle
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  bool empty() const { return indices.empty(); }
  std::size_t triangles() const { return indices.size() / 3; }
};

/// The outline of a (rounded, turned) rectangle or of an ellipse, replacing `out`.
void Outline(const RectShape& rect, Vec2 origin, std::vector<Vec2>& out);
void Outline(const CircleShape& ellipse, Vec2 origin, std::vector<Vec2>& out);

/// Appends a polyline `width` pixels wide (at least one) through `count` points: a quad per
/// segment, bevelled at the joints.
void TessellateLine(const Vec2* points, std::uint32_t count, float width, Color color, Vec2 origin, TriangleMesh& out);

/// Calls `piece(box, uv)` for each part of an image that shows one repeat of its texture: `box`
/// relative to the image's centre before turning, `uv` inside 0..1. A scrolled or tiled texture
/// wraps around this way.
template <class Piece>
void ImagePieces(const ImageShape& s, Piece&& piece);

/// Appends an image's quads, one per piece (ImagePieces), turned with the image.
void TessellateImage(const ImageShape& image, Color color, Vec2 origin, TriangleMesh& out);

/// Appends triangles that cover `area` (output pixels) outside the convex polygon through
/// `count` points (screen pixels, either way round, reaching past the area or not): every point
/// of the area outside it once, none inside, so a translucent colour shades it evenly. Fewer
/// than three points, or no area, shade all of `area`.
void TessellateShade(const Vec2* polygon, std::uint32_t count, ScreenRect area, Color color, Vec2 origin,
                     TriangleMesh& out);

/// Appends one axis-aligned textured quad: `dst` in output pixels, `uv` its texture rectangle.
void AddQuad(TriangleMesh& out, ScreenRect dst, ScreenRect uv, Color color);

/// Segments of a full circle of `radius` output pixels.
int CircleSegments(float radius);

/// How dark the vignette is (0 clear .. 1 its colour in full) at `radius`: the distance from
/// its centre over the screen's half-extent along that direction (1 at the middle of an edge,
/// about 1.4 in a corner). Clear inside a radius that shrinks as the intensity grows, then
/// fading in over a width that grows with the smoothness.
float VignetteAlpha(const VignetteShape& v, float radius);
/// The radius inside which the vignette is clear.
float VignetteClearRadius(const VignetteShape& v);

template <class Piece>
void ImagePieces(const ImageShape& s, Piece&& piece) {
  // A scale of 0 would show nothing of the texture; mirroring is the box's (a negative size).
  const float su = s.uvScale.x == 0 ? 1 : std::abs(s.uvScale.x), sv = s.uvScale.y == 0 ? 1 : std::abs(s.uvScale.y);
  const float u0 = s.uvOffset.x, v0 = s.uvOffset.y;
  // Splits [lo, lo + span] at whole numbers: each part [a, b] lies in one repeat k.
  const auto parts = [](float lo, float span, auto&& emit) {
    float a = lo;
    for (int guard = 0; a < lo + span - 1e-6f && guard < 64; ++guard) {
      const float k = std::floor(a + 1e-6f);
      const float b = std::min(lo + span, k + 1);
      emit(a, b, k);
      a = b;
    }
  };
  parts(u0, su, [&](float ua, float ub, float ku) {
    parts(v0, sv, [&](float va, float vb, float kv) {
      const float x0 = ((ua - u0) / su - 0.5f) * s.size.x, x1 = ((ub - u0) / su - 0.5f) * s.size.x;
      const float y0 = ((va - v0) / sv - 0.5f) * s.size.y, y1 = ((vb - v0) / sv - 0.5f) * s.size.y;
      piece(ScreenRect{x0, y0, x1 - x0, y1 - y0}, ScreenRect{ua - ku, va - kv, ub - ua, vb - va});
    });
  });
}

}  // namespace engine
