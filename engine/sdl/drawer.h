#pragma once
// Draws a World's draw list with SDL_RenderGeometry: every run of commands that shares a
// texture and a clip rectangle becomes one triangle-list call. The World calls Render once per
// frame (its renderer seam); presenting is the front end's.
//
//   engine::sdl::Drawer drawer(*video, world.resources());
//   world.SetRenderer(&drawer);
//
// Images are loaded once per path (PNG, through SDL2_image) from the asset roots; text uses the
// glyph cache with the font at kFontPath; film grain is a noise texture tiled over the screen at
// a new offset every frame. A missing image or font is one error line, then drawn as nothing.
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include <SDL.h>

#include "engine/draw_list.h"
#include "engine/tessellate.h"
#include "engine/world.h"
#include "engine/sdl/glyph_cache.h"
#include "engine/sdl/video.h"

namespace engine {
class Resources;
}

namespace engine::sdl {

class Drawer final : public Renderer {
 public:
  static constexpr const char* kFontPath = "Fonts/DejaVuSans";  // .ttf under the asset roots

  Drawer(Video& video, Resources& resources);
  ~Drawer() override;

  /// Builds this frame's draw list from `world` and draws it.
  void Render(World& world) override;
  /// Draws a list built elsewhere (benchmarks, tools).
  void Draw(const DrawList& list);

  const DrawList& list() const { return list_; }
  /// Seconds of CPU time the last Render took (building and drawing).
  double lastSeconds() const { return lastSeconds_; }
  /// The screen size the last frame was drawn for (the letterbox's viewport).
  Vec2 screen() const { return screen_; }
  GlyphCache& glyphs() { return glyphs_; }
  std::size_t lastBatches() const { return batches_; }

 private:
  void Use(SDL_Texture* texture, int clip, const DrawList& list);
  void Flush();
  void Text(const DrawList& list, const DrawCommand& c, const TextShape& t);
  void Grain(const FilmGrainShape& g);
  SDL_Texture* Texture(const std::string& path);
  SDL_Texture* GrainTexture();

  Video& video_;
  Resources& resources_;
  GlyphCache glyphs_;
  bool fontTried_ = false;
  DrawList list_;
  TriangleMesh mesh_;
  Letterbox box_;
  Vec2 origin_{};
  Vec2 screen_{1080, 1920};
  SDL_Texture* batchTexture_ = nullptr;
  int batchClip_ = -2;
  std::size_t batches_ = 0;
  std::unordered_map<std::string, SDL_Texture*> textures_;  // nullptr: reported missing
  SDL_Texture* grain_ = nullptr;
  double lastSeconds_ = 0;
};

}  // namespace engine::sdl
