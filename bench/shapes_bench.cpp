// Why the desktop drawer fills shapes with SDL2_gfx and draws lines as SDL_RenderGeometry
// triangles: the same shapes both ways on SDL's software renderer at 540x960.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>

#include <cstdlib>
#include <vector>

#include "engine/render/tessellate.h"

namespace {

// Holds the window and software renderer for one benchmark. Each benchmark builds its own before
// the timed loop, so the setup isn't measured.
struct Target {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  Target() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL picks its video driver here, so the environment variable has to be set before this call.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  }
  // Tears down in reverse order: the renderer draws into the window, so it goes first. SDL counts
  // subsystem starts, so this quit pairs with the constructor's one start.
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// Eight hills (288x192 ellipses), twenty shelters (120x150 boxes with 20-pixel corners) and
// sixty gold coins (40-pixel circles).
std::vector<engine::CircleShape> Ellipses() {
  std::vector<engine::CircleShape> v;
  for (int i = 0; i < 8; ++i) v.push_back({{float(60 + i * 60), 700}, {288, 192}, 0});
  // Ten columns 50 pixels apart and six rows 80 apart: i = 59 is column 9, row 5, centred at (470,
  // 500).
  for (int i = 0; i < 60; ++i) v.push_back({{float(20 + (i % 10) * 50), float(100 + (i / 10) * 80)}, {40, 40}, 0});
  return v;
}
std::vector<engine::RectShape> Boxes() {
  std::vector<engine::RectShape> v;
  // Four columns by five rows: i = 19 is column 3, row 4, centred at (450, 780).
  for (int i = 0; i < 20; ++i)
    v.push_back({{float(60 + (i % 4) * 130), float(100 + (i / 4) * 170)}, {120, 150}, 0, 20});
  return v;
}

// Each outline as a fan of triangles in one SDL_RenderGeometry call.
template <class Shapes>
void Geometry(SDL_Renderer* r, const Shapes& shapes) {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<engine::Vec2> outline;
  for (const auto& s : shapes) {
    engine::Outline(s, {}, outline);
    // The shapes share one vertex buffer, so c records where this one starts: its centre is vertex
    // c and its outline follows from c + 1. A fan from the centre covers the shape because
    // ellipses and rounded boxes are convex.
    const int c = static_cast<int>(vertices.size());
    vertices.push_back({{s.center.x, s.center.y}, {60, 120, 160, 255}, {0, 0}});
    for (engine::Vec2 p : outline) vertices.push_back({{p.x, p.y}, {60, 120, 160, 255}, {0, 0}});
    const int n = static_cast<int>(outline.size());
    // The modulo closes the fan: with n = 4 the last triangle is (c, c + 4, c + 1).
    for (int i = 0; i < n; ++i) indices.insert(indices.end(), {c, c + 1 + i, c + 1 + (i + 1) % n});
  }
  SDL_RenderGeometry(r, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void BM_FillShapesGeometry(benchmark::State& state) {
  Target t;
  const auto ellipses = Ellipses();
  const auto boxes = Boxes();
  for (auto _ : state) {
    Geometry(t.renderer, ellipses);
    Geometry(t.renderer, boxes);
    // SDL may queue draw commands, so the flush makes the drawing itself happen inside the timed
    // pass.
    SDL_RenderFlush(t.renderer);
  }
}

void BM_FillShapesGfx(benchmark::State& state) {
  Target t;
  const auto ellipses = Ellipses();
  const auto boxes = Boxes();
  for (auto _ : state) {
    for (const auto& e : ellipses) {
      // SDL2_gfx takes radii, so a 288x192 ellipse is passed as 144 and 96. The outline call after
      // it smooths the edge, which the fill leaves jagged.
      filledEllipseRGBA(t.renderer, Sint16(e.center.x), Sint16(e.center.y), Sint16(e.size.x / 2), Sint16(e.size.y / 2),
                        60, 120, 160, 255);
      aaellipseRGBA(t.renderer, Sint16(e.center.x), Sint16(e.center.y), Sint16(e.size.x / 2), Sint16(e.size.y / 2), 60,
                    120, 160, 255);
    }
    // Both corners are inclusive, hence +59 and +74: a box centred at (60, 100) spans x 0 to 119
    // and y 25 to 174, which is 120x150. These offsets and the radius repeat the size in Boxes()
    // and must change with it.
    for (const auto& b : boxes)
      roundedBoxRGBA(t.renderer, Sint16(b.center.x - 60), Sint16(b.center.y - 75), Sint16(b.center.x + 59),
                     Sint16(b.center.y + 74), 20, 60, 120, 160, 255);
    SDL_RenderFlush(t.renderer);
  }
}

// 144 rain streaks, 50 pixels long and 2.6 wide.
std::vector<engine::Vec2> Streaks() {
  std::vector<engine::Vec2> v;
  for (int i = 0; i < 144; ++i) {
    // Points come in pairs, top then bottom, and the consumers step by two. The modulo wraps the
    // start height: i = 26 gives 962, so that streak starts at y = 2.
    v.push_back({i * 3.7f, float((i * 37) % 960)});
    v.push_back({i * 3.7f - 7, float((i * 37) % 960 + 50)});
  }
  return v;
}

void BM_RainGeometry(benchmark::State& state) {
  Target t;
  const auto streaks = Streaks();
  engine::TriangleMesh mesh;
  for (auto _ : state) {
    // The mesh is rebuilt in each pass, so tessellation counts in the time. Without the clear, the
    // streaks of earlier passes would be drawn again.
    mesh.Clear();
    for (std::size_t i = 0; i < streaks.size(); i += 2)
      engine::TessellateLine(&streaks[i], 2, 2.6f, {0.7f, 0.8f, 0.95f, 0.35f}, {}, mesh);
    // The cast requires the mesh's vertex type to match SDL_Vertex in size and member order:
    // position, 8-bit colour, texture coordinate.
    SDL_RenderGeometry(t.renderer, nullptr, reinterpret_cast<const SDL_Vertex*>(mesh.vertices.data()),
                       static_cast<int>(mesh.vertices.size()), mesh.indices.data(),
                       static_cast<int>(mesh.indices.size()));
    SDL_RenderFlush(t.renderer);
  }
}

void BM_RainGfx(benchmark::State& state) {
  Target t;
  const auto streaks = Streaks();
  for (auto _ : state) {
    // This call takes whole pixels, so the width of 2.6 becomes 3 and the end points lose their
    // fractions. The colour is close to the float one of BM_RainGeometry: an alpha of 0.35 is
    // about 90 of 255.
    for (std::size_t i = 0; i < streaks.size(); i += 2)
      thickLineRGBA(t.renderer, Sint16(streaks[i].x), Sint16(streaks[i].y), Sint16(streaks[i + 1].x),
                    Sint16(streaks[i + 1].y), 3, 180, 200, 240, 90);
    SDL_RenderFlush(t.renderer);
  }
}

BENCHMARK(BM_FillShapesGeometry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillShapesGfx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RainGeometry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RainGfx)->Unit(benchmark::kMillisecond);

}  // namespace
