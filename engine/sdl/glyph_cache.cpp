/*
 * Lays out UTF-8 text as textured quads, packing glyph pictures into atlas pages row by row. Open
 * has to succeed first: it keeps the font file's bytes in memory, and FaceFor opens faces from
 * them as sizes are asked for. Layout drives the rest: it decodes a code point, gets metrics and
 * an atlas cell from GlyphFor, which asks Place for room, and hands the quad to the caller.
 * Measure is the same walk without an emit function, so measured and drawn widths agree. With no
 * font loaded, widths are 0 and line metrics fall back to the requested size.
 */
#include "engine/sdl/glyph_cache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/base/log.h"

namespace engine::sdl {

GlyphCache::GlyphCache(SDL_Renderer* renderer) : renderer_(renderer) {}

GlyphCache::~GlyphCache() {
  // Fonts close before TTF_Quit, and before data_ goes, because they read from its bytes. Sizes
  // that failed to open are stored with a null font.
  for (auto& [px, f] : faces_)
    if (f.font) TTF_CloseFont(f.font);
  for (SDL_Texture* t : pages_) SDL_DestroyTexture(t);
  // Non-empty data_ means TTF_Init succeeded and Open did not undo it, so this balances that call.
  if (!data_.empty()) TTF_Quit();
}

bool GlyphCache::Open(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    if (error) *error = "Cannot read the font " + file.string();
    return false;
  }
  if (TTF_Init() != 0) {
    if (error) *error = std::string("Cannot start SDL_ttf: ") + TTF_GetError();
    return false;
  }
  data_ = std::move(bytes);
  // Opening one size here shows at load time whether the bytes are a usable font. On failure the
  // cached null face is cleared too, leaving the cache as not ready.
  if (!FaceFor(16)) {
    if (error) *error = "Cannot use the font " + file.string() + ": " + TTF_GetError();
    faces_.clear();
    data_.clear();
    TTF_Quit();
    return false;
  }
  return true;
}

// Rounding lets nearby sizes share a face: 12.4 gives 12, 12.5 gives 13, and 0.3 rounds to 0 and
// is raised to 4.
int GlyphCache::Pixels(float px) { return std::clamp(static_cast<int>(std::lround(px)), kMinPixels, kMaxPixels); }

// Returns null when no font is loaded or this size failed. A failure is stored as well, so it is
// not retried for every glyph. The pointer stays valid as other sizes are added, since std::map
// does not move its elements.
GlyphCache::Face* GlyphCache::FaceFor(int px) {
  if (data_.empty()) return nullptr;
  auto it = faces_.find(px);
  if (it != faces_.end()) return it->second.font ? &it->second : nullptr;
  Face f;
  // This wraps data_ without copying it, so the bytes must stay put while a face is open. The 1
  // passed below makes SDL_ttf close the wrapper along with the font.
  SDL_RWops* rw = SDL_RWFromConstMem(data_.data(), static_cast<int>(data_.size()));
  f.font = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (f.font) {
    TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(f.font, 1);
    f.ascent = TTF_FontAscent(f.font);
    f.lineSkip = TTF_FontLineSkip(f.font);
  }
  Face& stored = faces_[px] = f;
  return stored.font ? &stored : nullptr;
}

float GlyphCache::LineHeight(float px) {
  Face* f = FaceFor(Pixels(px));
  return f ? static_cast<float>(f->lineSkip) : px * 1.25f;
}

float GlyphCache::Ascent(float px) {
  Face* f = FaceFor(Pixels(px));
  return f ? static_cast<float>(f->ascent) : px;
}

// Needs i < s.size(). It moves i by at least one byte, so a loop over broken text still ends. E2
// 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC and moves 3.
char32_t GlyphCache::NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  const auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  char32_t cp = 0xFFFD;
  std::size_t n = 1;
  if (b < 0x80) {
    cp = b;
  } else if ((b & 0xE0) == 0xC0 && cont(1)) {
    cp = (char32_t(b & 0x1F) << 6) | at(1);
    // C0 80 decodes to 0, which fits in one byte, so the long form is refused: n becomes 1 and the
    // byte turns into U+FFFD below.
    n = cp < 0x80 ? 1 : 2;
  } else if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    cp = (char32_t(b & 0x0F) << 12) | (at(1) << 6) | at(2);
    n = cp < 0x800 ? 1 : 3;
  } else if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    cp = (char32_t(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    n = cp < 0x10000 || cp > 0x10FFFF ? 1 : 4;
  }
  if (n == 1 && b >= 0x80) cp = 0xFFFD;  // overlong or broken: one replacement per byte
  i += n;
  return cp;
}

// Fills a page in shelves from left to right, and only the last page is tried. A 10x20 glyph at
// (0,0) puts the next one at x = 11 and makes the shelf at least 21 high; the spare pixel keeps
// neighbours apart when quads are filtered.
bool GlyphCache::Place(int w, int h, SDL_Rect& where, int& page) {
  if (w > kPageSize || h > kPageSize) return false;
  if (pages_.empty() || shelfX_ + w > kPageSize) {
    shelfX_ = 0;
    shelfY_ += shelfH_;
    shelfH_ = 0;
  }
  if (pages_.empty() || shelfY_ + h > kPageSize) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // A new texture's contents are undefined, so it is cleared to transparent to keep stray pixels
    // out of the gaps.
    std::vector<std::uint32_t> clear(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
    SDL_UpdateTexture(t, nullptr, clear.data(), kPageSize * 4);
    pages_.push_back(t);
    shelfX_ = shelfY_ = shelfH_ = 0;
  }
  where = {shelfX_, shelfY_, w, h};
  page = static_cast<int>(pages_.size()) - 1;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h + 1);
  return true;
}

const GlyphCache::Glyph& GlyphCache::GlyphFor(int px, char32_t cp, bool render) {
  // Size in the high half and code point in the low half, so one character at two sizes has two
  // entries.
  const std::uint64_t key = (std::uint64_t(px) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it == glyphs_.end()) {
    Glyph g;
    if (Face* f = FaceFor(px)) {
      g.shown = TTF_GlyphIsProvided32(f->font, cp) ? cp : 0xFFFD;
      int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
      if (TTF_GlyphMetrics32(f->font, g.shown, &minx, &maxx, &miny, &maxy, &advance) == 0) {
        g.advance = advance;
        // Ink that starts left of the pen moves the cell left by that much: minx -2 gives -2,
        // while minx 3 gives 0.
        g.offsetX = std::min(0, minx);
        g.drawable = maxx > minx && maxy > miny;
      }
    }
    it = glyphs_.emplace(key, g).first;
  }
  Glyph& g = it->second;
  if (render && g.drawable && !g.rendered) {
    g.rendered = true;  // tried once, whatever comes of it
    Face* f = FaceFor(px);
    // Drawn in white so that a texture colour modulation can tint it to any text colour.
    SDL_Surface* s = f ? TTF_RenderGlyph32_Blended(f->font, g.shown, SDL_Color{255, 255, 255, 255}) : nullptr;
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (argb && Place(argb->w, argb->h, g.src, g.page))
      SDL_UpdateTexture(pages_[static_cast<std::size_t>(g.page)], &g.src, argb->pixels, argb->pitch);
    else
      g.page = -1;
    if (argb) SDL_FreeSurface(argb);
    if (s) SDL_FreeSurface(s);
  }
  return g;
}

float GlyphCache::Layout(std::string_view utf8, float pxf, Vec2 topLeft, const Emit& emit) {
  const int px = Pixels(pxf);
  Face* f = FaceFor(px);
  if (!f) return 0;
  float pen = 0;
  char32_t prev = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    // Kerning depends on the pair, so it is added before the second glyph. Advances 10 and 12 with
    // kerning -1 give a width of 21.
    if (prev) pen += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f->font, prev, cp));
    const Glyph& g = GlyphFor(px, cp, static_cast<bool>(emit));
    if (emit && g.page >= 0) {
      const SDL_FRect dst{topLeft.x + pen + static_cast<float>(g.offsetX), topLeft.y, static_cast<float>(g.src.w),
                          static_cast<float>(g.src.h)};
      emit(pages_[static_cast<std::size_t>(g.page)], g.src, dst);
    }
    pen += static_cast<float>(g.advance);
    prev = cp;
  }
  return pen;
}

std::size_t GlyphCache::glyphCount() const {
  std::size_t n = 0;
  // Glyphs that were only measured, are blank or failed to render keep page -1 and add nothing.
  for (const auto& [key, g] : glyphs_) n += g.page >= 0;
  return n;
}

float GlyphCache::Measure(std::string_view utf8, float px) { return Layout(utf8, px, {}, {}); }

}  // namespace engine::sdl
