// The game in a browser page: the start scene on the same front end as the window, one frame
// per animation frame of the page.
//
// The page (app/web/index.html, with page.js in front of the generated loader) mounts the
// player's data folder from the browser's storage before main runs, and passes the options of
// its address as arguments: --script FILE (a scripted run, as the window's; its event lines go
// to the console), --software (SDL's software renderer instead of WebGL), --debug-ui.
//
// The browser owns the loop: main sets everything up, hands the per-frame call to the page's
// main loop and returns; what it made lives as long as the page.
#include <emscripten.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/ad_overlay.h"
#include "engine/base/log.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/world.h"
#include "engine/sdl/front_end.h"
#include "engine/ui/gestures.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/level_test/debug_ui_line.h"
#include "orvane/tools/script_run.h"

namespace {

constexpr const char* kAssets = "/assets";  // the packed content (orvane.data)
constexpr const char* kData = "/data";      // the player's data, kept in the browser's storage by page.js
constexpr const char* kStartScene = "Scenes/Main";

struct PageOptions {
  std::string script;
  bool software = false;
  bool debugUi = false;
};

engine::sdl::FrontEndOptions FrontEndFor(const PageOptions& page) {
  engine::sdl::FrontEndOptions fe;
  fe.video.software = page.software;
  // SDL's software drawing fills a page's canvas at one pixel per CSS pixel only.
  fe.video.highDpi = !page.software;
  // Esc closes the top pop-up as in the window (the panel manager, in the frame), and never
  // quits: a page has nothing to quit to.
  fe.onBack = [] { return true; };
  return fe;
}

// Everything the page's game is made of.
struct WebGame {
  explicit WebGame(const PageOptions& page)
      : world(engine::WorldOptions{.assetRoots = {kAssets}, .dataDir = kData}),
        frontEnd(world, FrontEndFor(page)),
        adOverlay(world) {}

  engine::World world;
  engine::sdl::FrontEnd frontEnd;
  app::AdOverlay adOverlay;
  Orvane::ScriptActions actions = Orvane::ScriptActions::Default();
  std::unique_ptr<Orvane::ScriptRun> script;
  bool drawn = false;
};

WebGame* game = nullptr;

void Frame(void*) {
  const bool going = game->frontEnd.RunFrame();
  if (!game->drawn && game->world.time().frameCount > 0) {
    game->drawn = true;
    EM_ASM(if (Module.onFirstFrame) Module.onFirstFrame(););
  }
  if (!going) emscripten_cancel_main_loop();  // a script that ended: the last frame stays up
}

std::optional<PageOptions> ParseArguments(int argc, char** argv) {
  PageOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--script" && i + 1 < argc)
      o.script = argv[++i];
    else if (a == "--software")
      o.software = true;
    else if (a == "--debug-ui")
      o.debugUi = true;
    else {
      engine::LogError("Unknown page option '" + std::string(a) + "'");
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace

// The page's view of the game, for its tests and for support (orvane.state() in page.js): one
// JSON object, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orvane_state() {
  static std::string text;
  if (!game) return "{}";
  engine::World& w = game->world;
  const engine::SceneObject* track = w.Find("LayerList");
  if (track) track = track->Find("BarrierLayer");
  Orvane::UserManager& user = Orvane::UserManager::Instance();
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "{\"frames\":%llu,\"time\":%.3f,\"level\":%d,\"gold\":%d,\"running\":%s,\"moving\":%s,"
                "\"track\":%.4f,\"suspended\":%s}",
                static_cast<unsigned long long>(w.time().frameCount), w.time().time, user.CurLevel(), user.GoldNum(),
                Orvane::GameManager::IsStart() ? "true" : "false", Orvane::GameManager::IsMove() ? "true" : "false",
                track ? static_cast<double>(track->transform().localPosition().x) : 0.0,
                game->frontEnd.suspended() ? "true" : "false");
  text = buf;
  return text.c_str();
}

// Where the UI element at `path` ("Canvas/MainPanel/StartBtn") is on the page, in the page's CSS
// pixels: {"x":..,"y":..,"w":..,"h":..}, or null when it is missing or inactive.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orvane_element(const char* path) {
  static std::string text;
  const std::string_view p = path;
  const std::size_t slash = p.find('/');
  engine::SceneObject* root = game ? game->world.Find(p.substr(0, slash)) : nullptr;
  engine::SceneObject* o = root && slash != std::string_view::npos ? root->Find(p.substr(slash + 1)) : root;
  const std::optional<engine::ScreenRect> r = o && o->activeInHierarchy() ? engine::ui::ScreenBounds(*o) : std::nullopt;
  if (!r) return "null";
  engine::sdl::Video& video = game->frontEnd.video();
  const engine::Vec2 corner = video.letterbox().ToOutput({r->x, r->y});
  const engine::Vec2 points = video.windowPoints(), pixels = video.outputPixels();
  const float sx = points.x / pixels.x, sy = points.y / pixels.y;  // output pixels per CSS pixel
  char buf[128];
  std::snprintf(buf, sizeof buf, "{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f}", corner.x * sx, corner.y * sy,
                r->w * sx, r->h * sy);
  text = buf;
  return text.c_str();
}

int main(int argc, char** argv) {
  const std::optional<PageOptions> page = ParseArguments(argc, argv);
  if (!page) return 2;
  game = new WebGame(*page);  // lives with the page
  engine::World& world = game->world;
  Orvane::RegisterTypes(world.types());
  // Each save is copied to the browser's storage at once (page.js; the page copies once more
  // when it is closed).
  world.platform().onDataWritten = [] { EM_ASM(if (Module.persistData) Module.persistData();); };
  Orvane::DeBugUILine::Attach(world);
  world.System<engine::DebugDraw>().enabled = page->debugUi;

  std::optional<Orvane::Script> script;
  if (!page->script.empty() && !(script = Orvane::ReadScriptFile(page->script, game->actions, std::cerr))) return 2;
  std::string error;
  if (!game->frontEnd.Open(&error)) {
    engine::LogError(error);
    return 1;
  }
  game->frontEnd.SetModal(&game->adOverlay);
  if (!world.LoadScene(kStartScene)) return 1;
  if (script) {
    game->script = std::make_unique<Orvane::ScriptRun>(world, std::move(*script), game->actions, std::cout);
    game->frontEnd.SetAfterFrame([] {
      game->script->Update();
      if (!game->script->finished()) return true;
      if (const auto& f = game->script->failure())
        engine::LogError("script line " + std::to_string(f->line) + ": " + f->source + "; expected: " + f->expected +
                         "; found: " + f->found);
      return false;
    });
  }
  // 0 frames a second: the page's animation frames (as many as the display shows).
  emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
  return 0;
}
