// Drawing one frame at 540x960 with SDL's software renderer (the slowest backend a player can
// meet): the draw list built from the World, tessellated, rasterised and flushed. The screens'
// times are read against BM_DrawFullScreenBlend of the same run (one screen-sized translucent
// texture blended): what the machine's blitter costs for one screen's worth of pixels.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/effects.h"
#include "engine/scene/world.h"
#include "engine/sdl/front_end.h"
#include "engine/ui/ui_types.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/game/game_manager.h"
#include "tests/support/screen_session.h"
#include "tests/support/temp_assets.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(__FILE__).parent_path().parent_path() / "Assets/Resources";

// A hidden 540x960 software window on a scene of `roots`.
struct Frame {
  testsupport::TempAssets assets;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::sdl::FrontEnd> frontEnd;

  explicit Frame(const std::string& roots) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::SetLogEcho(false);
    assets.Write("Scenes/S.scene", R"({ "roots": [ )" + roots + " ] }");
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = {assets.root(), kAssets}});
    engine::ui::RegisterTypes(world->types());
    engine::sdl::FrontEndOptions o;
    o.video = {.width = 540, .height = 960, .hidden = true, .software = true};
    o.sound = false;
    o.fixedFrame = 1.0f / 60;
    frontEnd = std::make_unique<engine::sdl::FrontEnd>(*world, o);
    std::string error;
    if (!frontEnd->Open(&error) || !world->LoadScene("Scenes/S")) std::abort();
  }
  ~Frame() { engine::SetLogEcho(true); }
  void Run(benchmark::State& state) {
    world->Frame(1.0f / 60);  // glyphs and textures made before timing
    for (auto _ : state) {
      world->Frame(1.0f / 60);
      state.SetIterationTime(frontEnd->drawer().lastSeconds());
    }
    state.counters["calls"] = static_cast<double>(frontEnd->drawer().lastCalls());
    state.counters["commands"] = static_cast<double>(frontEnd->drawer().list().commands().size());
  }
};

constexpr const char* kCamera =
    R"({ "name": "Camera", "components": [ { "type": "Camera", "backgroundColor": "#101828" } ] })";
constexpr const char* kRain = R"({ "name": "RainPrefab2D", "components": [ { "type": "Rain2D", "intensity": 0.4 } ] })";
constexpr const char* kVignette =
    R"({ "name": "V", "components": [ { "type": "PostVolume", "profile": { "Vignette": { "intensity": 0.4, "smoothness": 0.3 } } } ] })";
constexpr const char* kGrain =
    R"({ "name": "G", "components": [ { "type": "PostVolume", "profile": { "FilmGrain": { "intensity": 0.3 } } } ] })";

// A play field's worth of shapes: a sky, hills, a street, eight shelters and gold, a character
// and a boss of a dozen parts each, and a HUD row of labels.
std::string Field() {
  std::string s =
      R"({ "name": "Sky", "components": [ { "type": "SpriteRenderer", "size": [12, 20], "color": "#141C30", "order": -20 } ] })";
  for (int i = 0; i < 8; ++i) {
    const std::string x = std::to_string(-5 + i * 1.6);
    s +=
        R"(, { "name": "Hill", "position": [)" + x +
        R"(, -2], "components": [ { "type": "SpriteRenderer", "shape": "circle", "size": [3, 2], "color": "#1E2A40", "order": -10 } ] })";
    s +=
        R"(, { "name": "Shelter", "position": [)" + x +
        R"(, -3], "components": [ { "type": "SpriteRenderer", "shape": "roundedRect", "size": [1.2, 1.5], "color": "#3A6A8A" } ] })";
    s +=
        R"(, { "name": "Gold", "position": [)" + x +
        R"(, -1], "components": [ { "type": "SpriteRenderer", "shape": "circle", "size": [0.4, 0.4], "color": "#FFD040", "order": 5 } ] })";
  }
  s +=
      R"(, { "name": "Street", "position": [0, -4], "components": [ { "type": "SpriteRenderer", "size": [12, 1.5], "color": "#202530" } ] })";
  std::string parts;
  for (int i = 0; i < 12; ++i)
    parts += std::string(i ? ", " : "") + R"({ "shape": ")" + (i % 2 ? "circle" : "roundedRect") +
             R"(", "size": [0.5, 0.6], "offset": [)" + std::to_string((i % 4) * 0.3) + ", " +
             std::to_string(i / 4 * 0.5) + "] }";
  s +=
      R"(, { "name": "Role", "position": [-2, -3], "components": [ { "type": "MeshRenderer", "color": "#FFE0A0", "order": 10, "parts": [ )" +
      parts + " ] } ] }";
  s +=
      R"(, { "name": "Boss", "position": [2, 1], "scale": [2, 2], "components": [ { "type": "MeshRenderer", "color": "#802030", "order": 8, "parts": [ )" +
      parts + " ] } ] }";
  for (int i = 0; i < 3; ++i)
    s += R"(, { "name": "Label", "position": [)" + std::to_string(-3 + i * 3) +
         R"(, 4.3], "components": [ { "type": "Text", "text": "Gold 1234", "fontSize": 4 } ] })";
  return s;
}

void BM_DrawEmpty(benchmark::State& state) { Frame(kCamera).Run(state); }
void BM_DrawRain(benchmark::State& state) { Frame(std::string(kCamera) + ", " + kRain).Run(state); }
void BM_DrawVignette(benchmark::State& state) { Frame(std::string(kCamera) + ", " + kVignette).Run(state); }
void BM_DrawFilmGrain(benchmark::State& state) { Frame(std::string(kCamera) + ", " + kGrain).Run(state); }
void BM_DrawField(benchmark::State& state) { Frame(std::string(kCamera) + ", " + Field()).Run(state); }
// The busiest frame: the field with rain at 0.4, the vignette and film grain.
void BM_DrawBusyFrame(benchmark::State& state) {
  Frame(
      std::string(kCamera) + ", " + Field() + ", " + kRain +
      R"(, { "name": "GlobalVolume", "components": [ { "type": "PostVolume", "profile": { "Vignette": { "intensity": 0.4, "smoothness": 0.3 }, "FilmGrain": { "intensity": 0.3 } } } ] })")
      .Run(state);
}

// The shipped game in a hidden 540x960 software window, played up to the moment `script` ends
// (on a profile past the guide when `pastGuide`), then timed frame by frame: what the drawer took
// for each frame.
struct Shipped {
  testsupport::ScreenSession session{{kAssets}};

  Shipped(benchmark::State& state, bool pastGuide, const char* script) {
    engine::SetLogEcho(false);
    if (pastGuide) Orvane::UserManager::Instance().SetUnlockLevelIndex(2);
    const std::string problem = session.Play(script);
    if (!problem.empty()) state.SkipWithError(problem.c_str());
  }
  ~Shipped() { engine::SetLogEcho(true); }
  void Run(benchmark::State& state) {
    for (auto _ : state) {
      session.frontEnd().Step(testsupport::ScreenSession::kFrame);
      state.SetIterationTime(session.frontEnd().drawer().lastSeconds());
    }
    state.counters["calls"] = static_cast<double>(session.frontEnd().drawer().lastCalls());
    state.counters["commands"] = static_cast<double>(session.frontEnd().drawer().list().commands().size());
  }
};

// The busiest screen of the shipped game: level 1 under the boss's attack (its light on, rain at
// 0.4), the vignette and film grain on, the main panel's heads-up display over it; the
// character held in the arcade. Timed frame by frame through the attack (2.5 s of its 3).
void BM_DrawShippedBusiestScreen(benchmark::State& state) {
  Shipped shipped(state, true,
                  "0 wait-active Canvas/MainPanel/StartBtn 3\n"
                  "+0.5 click Canvas/MainPanel/StartBtn\n"
                  "+4.6 down\n"
                  "+1.8 expect-active Canvas/MainPanel/Gold/GoldNumTXT\n");
  if (!Orvane::EffectManager::Instance().Rain2D() || Orvane::EffectManager::Instance().Rain2D()->intensity() < 0.399f)
    state.SkipWithError("no heavy rain");
  shipped.Run(state);
  if (!Orvane::GameManager::isStart) state.SkipWithError("the character did not live through the attack");
}

// Level 1 on the move, before the boss's attack: the street scrolls, so the world changes
// everywhere from frame to frame (nothing of it is kept). Timed for 2.5 s of the run.
void BM_DrawShippedRunningScreen(benchmark::State& state) {
  Shipped shipped(state, true,
                  "0 wait-active Canvas/MainPanel/StartBtn 3\n"
                  "+0.5 click Canvas/MainPanel/StartBtn\n"
                  "+1 expect-active Canvas/MainPanel/Gold/GoldNumTXT\n");
  shipped.Run(state);
  if (!Orvane::GameManager::isMove) state.SkipWithError("the character stopped");
}

// The idle main screen as a player first sees it: the rainy street, the title, the start button.
void BM_DrawShippedMainScreen(benchmark::State& state) {
  Shipped(state, false,
          "0 wait-active Canvas/MainPanel/StartBtn 3\n"
          "+1 expect-active Canvas/MainPanel/StartBtn\n")
      .Run(state);
}

// The yardstick: one 540x960 texture whose every pixel is translucent, blended over the frame
// by the same software renderer (no scaling, no tint).
void BM_DrawFullScreenBlend(benchmark::State& state) {
  Frame frame(kCamera);
  SDL_Renderer* r = frame.frontEnd->video().renderer();
  constexpr int kW = 540, kH = 960;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
  if (!t) return state.SkipWithError(SDL_GetError());
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const auto alpha = static_cast<std::uint32_t>(1 + (x * 7 + y * 13) % 254);  // never 0 or 255
      pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] =
          alpha << 24 | static_cast<std::uint32_t>(x % 256) << 16 | static_cast<std::uint32_t>(y % 256) << 8 | 0x80;
    }
  SDL_UpdateTexture(t, nullptr, pixels.data(), kW * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  frame.world->Frame(1.0f / 60);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderFlush(r);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  SDL_DestroyTexture(t);
}

BENCHMARK(BM_DrawFullScreenBlend)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawShippedMainScreen)->UseManualTime()->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawShippedBusiestScreen)->UseManualTime()->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawShippedRunningScreen)->UseManualTime()->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEmpty)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawVignette)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFilmGrain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawField)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBusyFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
