#pragma once
// Draws a World's draw list with SDL. The World calls Render once per frame (its renderer seam);
// presenting is the front end's.
//
//   engine::sdl::Drawer drawer(*video, world.resources());
//   world.SetRenderer(&drawer);
//
// On the software renderer the world pass is drawn into a picture kept from frame to frame and
// copied to the screen: from one frame to the next only where it changed is drawn again
// (engine/draw/frame_changes.h), and all of it when it changed nearly everywhere (a world on the
// move is then drawn straight onto the screen). The vignette, when only rain and shades come
// between it and the world, is kept in that picture too, over the shades: the rain is then drawn
// over it, each streak's corners in the colour they show through the vignette there (the streaks
// within 3 levels of 255 of the rain drawn under it). Wherever opaque upright rectangles span the
// screen from edge to edge, the clear colour is not painted first.
//
// How each kind is drawn, chosen by measuring the software renderer (bench/shapes_bench.cpp,
// bench/draw_bench.cpp):
//   rectangles            SDL's rectangle fill
//   rounded or turned     SDL2_gfx scanline polygon fills; opaque ellipses and polygons also
//   rectangles, ellipses, get anti-aliased edges
//   polygons
//   lines                 SDL_RenderGeometry triangle lists, consecutive lines in one call
//   images                texture copies per tile, or textured triangles when turned; on the
//                         software renderer an image drawn at another size than its texture's,
//                         or tinted, is copied pixel for pixel from a copy made once at that
//                         size and tint (its scaled and modulated copies are several times slower)
//   text                  glyph-cache quads through SDL_RenderGeometry, one call per run of a page
//   vignette              a texture of the darkened edge, made again only when it changes
//   film grain            a sparse noise texture (a speck on one pixel in seven) tiled over the
//                         screen at a new offset every frame
//   shade                 SDL_RenderGeometry triangles covering the screen around its polygon
// Images are loaded once per path (PNG, through SDL2_image) from the asset roots, at most
// kMaxImageSide pixels wide and high (read from the file's header before anything is decoded);
// text uses the font at kFontPath (OpenFont). A missing, larger or non-PNG image or a missing
// font is one error line, then drawn as nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/draw/draw_frame.h"
#include "engine/render/tessellate.h"
#include "engine/scene/world.h"
#include "engine/sdl/glyph_cache.h"
#include "engine/sdl/video.h"

namespace engine {
class Resources;
}

namespace engine::sdl {

class Drawer final : public Renderer {
 public:
  static constexpr const char* kFontPath = "Fonts/DejaVuSans";  // .ttf under the asset roots
  /// Widest and highest an image may be, in pixels (one of 4096 x 4096 takes 64 MiB drawn).
  static constexpr std::uint32_t kMaxImageSide = 4096;

  Drawer(Video& video, Resources& resources);
  ~Drawer() override;

  /// Loads the font from the asset roots; false (and one error line) when there is none.
  bool OpenFont();
  /// Builds this frame's draw list from `world` and draws it; tells the World the screen size
  /// (the letterbox's viewport) for its UI.
  void Render(World& world) override;
  /// Draws a list built elsewhere (benchmarks, tools).
  void Draw(const DrawList& list);
  /// Adds to each frame's list after it is built (the front end's own overlays).
  void SetOverlay(std::function<void(DrawList&)> overlay) { overlay_ = std::move(overlay); }

  const DrawList& list() const { return list_; }
  /// Seconds of CPU time the last Render took: building, drawing and SDL's rasterising.
  double lastSeconds() const { return lastSeconds_; }
  GlyphCache& glyphs() { return glyphs_; }
  /// Drawing calls the last frame made.
  std::size_t lastCalls() const { return calls_; }

 private:
  // How an image is drawn: the size of one repeat of its texture, and its tint.
  struct Look {
    int w = 0, h = 0;
    std::uint32_t rgba = 0;
    friend bool operator==(const Look&, const Look&) = default;
  };
  // A loaded image: its texture, the pixels it was made from, and a copy at the look it was
  // last drawn with.
  struct Picture {
    SDL_Texture* texture = nullptr;  // nullptr: reported missing
    SDL_Surface* pixels = nullptr;   // ARGB8888
    SDL_Texture* prepared = nullptr;
    Look preparedLook, asked;  // asked: the look asked for last; a copy is made once asked twice
  };
  struct Vignette {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    VignetteShape shape;
    std::uint32_t rgb = 0;
    // Each pixel's distance from the centre as an index into the darkening's table, kept while
    // the size and centre hold (a fade makes the texture again every frame, from this).
    std::vector<std::uint8_t> radius;
    Vec2 radiusCenter{-1, -1};
  };
  // The world's picture of the last frame and the list it was drawn from.
  struct KeptWorld {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool valid = false;   // holds the world pass of `list` (and its vignette)
    bool listed = false;  // `list` is the last frame's
    DrawList list;
    std::size_t vignette = kNone;  // the command of `list` drawn over the world in the picture
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Above this share of the screen changed, the world is drawn straight onto the screen.
  static constexpr float kKeptRedrawShare = 0.5f;

  /// The vignette that can be kept with the world: the first of the screen effects but lines
  /// (rain, drawn over the kept picture as they show through it) and shades (kept in the picture
  /// under it); kNone when there is none.
  static std::size_t KeptVignette(const DrawList& list, std::size_t worldEnd);
  /// Whether the shades before `vignette` in `list` are those kept in the picture.
  bool SameKeptShades(const DrawList& list, std::size_t worldEnd, std::size_t vignette) const;
  /// Brings the kept world (with `vignette` over it, unless kNone) up to date with `list` and
  /// copies it to the screen; false when the world is to be drawn straight onto the screen instead.
  bool DrawKeptWorld(const DrawList& list, std::size_t worldEnd, std::size_t vignette);
  /// Draws onto the current target from here on: the screen lies at `view` on it, and only its
  /// part `area` (screen pixels) is drawn.
  void Target(const SDL_Rect& view, const SDL_Rect& area);
  /// The world pass inside the area: the clear colour where it shows, then the commands, then
  /// unless `vignette` is kNone the shades before it and it.
  void DrawWorld(const DrawList& list, std::size_t worldEnd, std::size_t vignette);
  void ClearUncovered(const DrawList& list, std::size_t worldEnd);
  void DrawCommands(const DrawList& list, std::size_t first, std::size_t last);
  void Batch(SDL_Texture* texture);
  void Flush();
  void Clip(int clip, const DrawList& list);
  void Fill(const DrawCommand& c);
  void Image(const DrawList& list, const ImageShape& image, Color color);
  void Text(const DrawList& list, const DrawCommand& c, const TextShape& t);
  void DrawVignette(const VignetteShape& v, Color color);
  /// The colour that, drawn at `at` over the picture with the vignette seenThrough_, shows what
  /// `c` drawn under it shows there.
  Color SeenThroughVignette(Color c, Vec2 at) const;
  void Grain(const FilmGrainShape& g);
  Picture* Texture(const std::string& path);
  /// `p`'s texture at `look`, made when that look is asked for twice running (one that changes
  /// every frame, an image being tweened, is drawn by SDL's scaling and tinting); nullptr while not.
  SDL_Texture* Prepared(Picture& p, Look look);
  SDL_Texture* GrainTexture(float alpha);

  Video& video_;
  Resources& resources_;
  GlyphCache glyphs_;
  DrawList list_;
  TriangleMesh mesh_;
  std::vector<Vec2> outline_;
  std::vector<Sint16> xs_, ys_;
  Letterbox box_;
  SDL_Rect view_{}, area_{};  // see Target
  Vec2 origin_{};             // view_'s corner
  std::vector<std::pair<int, int>> bands_;  // rows covered from edge to edge: first, end
  KeptWorld kept_;
  bool madeCopy_ = false;  // an image's copy at its size was made this frame
  const DrawCommand* seenThrough_ = nullptr;  // the kept vignette, while drawing what it covers
  SDL_Texture* batchTexture_ = nullptr;
  int clip_ = -2;
  std::size_t calls_ = 0;
  std::unordered_map<std::string, Picture> textures_;
  SDL_Texture* grain_ = nullptr;
  int grainLevel_ = -1;  // the strength baked into grain_, 0..64
  Vignette vignette_;
  double lastSeconds_ = 0;
  std::function<void(DrawList&)> overlay_;
};

}  // namespace engine::sdl
