#pragma once
// Draw commands as triangles, for a backend that draws triangle lists (SDL_RenderGeometry).
//
//   engine::TriangleMesh mesh;
//   engine::Tessellate(list, command, {float(box.x), float(box.y)}, mesh);  // shapes, vignette
//   engine::TessellateImage(image, color, origin, mesh);                    // one quad per tile
//
// Vertices are output pixels (screen pixels moved by `origin`, the viewport's corner), colours
// 8-bit straight alpha, texture coordinates 0..1. Curves get more segments the larger they are
// on screen.
#include <cstdint>
#include <vector>

#include "engine/draw_list.h"
#include "engine/math.h"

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

/// Appends a rect, circle, polygon, line or vignette command's triangles; false, and nothing
/// appended, for images, text and film grain (they need the backend's textures).
bool Tessellate(const DrawList& list, const DrawCommand& command, Vec2 origin, TriangleMesh& out);

/// Appends an image's quads: one per texture repeat its coordinates cover, so that a scrolled
/// or tiled texture wraps around with every vertex's coordinates inside 0..1.
void TessellateImage(const ImageShape& image, Color color, Vec2 origin, TriangleMesh& out);

/// Appends one axis-aligned textured quad: `dst` in output pixels, `uv` its texture rectangle.
void AddQuad(TriangleMesh& out, ScreenRect dst, ScreenRect uv, Color color);

/// Segments of a full circle of `radius` output pixels.
int CircleSegments(float radius);

}  // namespace engine
