#pragma once
// Text through SDL2_ttf: one font face per pixel size, each glyph rendered once into an atlas
// texture and drawn from there as a textured quad.
//
//   engine::sdl::GlyphCache glyphs(renderer);
//   glyphs.Open("Assets/Resources/Fonts/DejaVuSans.ttf", &error);
//   float w = glyphs.Measure("Start", 40);
//   glyphs.Layout("Start", 40, {x, y}, [&](SDL_Texture* page, SDL_Rect src, SDL_FRect dst) { ... });
//
// Sizes are pixels (the font's em size); a line is LineHeight(px) high with its baseline
// Ascent(px) below its top. Text is UTF-8; a byte that does not start a valid sequence shows as
// U+FFFD. Measuring reads metrics only; a glyph goes into an atlas page the first time it is
// drawn. Pages are 1024x1024 and added as they fill; nothing is evicted.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/base/math.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

class GlyphCache {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMinPixels = 4, kMaxPixels = 512;

  explicit GlyphCache(SDL_Renderer* renderer);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  /// Loads the font file; false and `error` set when it cannot be used.
  bool Open(const std::filesystem::path& file, std::string* error);
  bool ready() const { return !data_.empty(); }

  /// Width of one line of `utf8` at `px` pixels (with kerning).
  float Measure(std::string_view utf8, float px);
  float LineHeight(float px);
  float Ascent(float px);

  using Emit = std::function<void(SDL_Texture* page, const SDL_Rect& src, const SDL_FRect& dst)>;
  /// Calls `emit` for each visible glyph of one line whose top-left corner is `topLeft`.
  /// Returns the line's width.
  float Layout(std::string_view utf8, float px, Vec2 topLeft, const Emit& emit);

  /// Glyphs drawn into the atlas so far.
  std::size_t glyphCount() const;
  /// Decodes the code point at s[i] and moves i past it.
  static char32_t NextCodePoint(std::string_view s, std::size_t& i);

 private:
  struct Face {
    TTF_Font* font = nullptr;
    int ascent = 0, lineSkip = 0;
  };
  struct Glyph {
    char32_t shown = 0;  // the code point drawn (U+FFFD for one the font lacks)
    bool drawable = false;
    bool rendered = false;
    int page = -1;
    SDL_Rect src{};
    int offsetX = 0;  // where the cell starts relative to the pen
    int advance = 0;
  };
  Face* FaceFor(int px);
  /// The glyph's metrics; its picture too when `render` (measuring never draws into the atlas).
  const Glyph& GlyphFor(int px, char32_t cp, bool render);
  bool Place(int w, int h, SDL_Rect& where, int& page);
  static int Pixels(float px);

  SDL_Renderer* renderer_;
  std::vector<std::uint8_t> data_;
  std::map<int, Face> faces_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::vector<SDL_Texture*> pages_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace engine::sdl
