#include "engine/sdl/drawer.h"

#include <SDL2_gfxPrimitives.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/draw/frame_changes.h"

namespace engine::sdl {
namespace {

// Flush passes the mesh's vertices to SDL by reinterpret_cast, without copying them. The size and
// member offsets have to match, and a change to either struct stops the build here instead of
// garbling the geometry.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

// Side of the square grain tile in texels; Grain also takes its random shifts modulo this.
constexpr int kGrainSize = 256;

// Scrambles the bits of a number. Xor-shifts and odd multiplications can each be undone, so
// different inputs give different outputs; zero stays zero.
std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Rounds to the nearest step after clamping: 0.5 gives 127.5 and so 128, and 1.7 gives 255 instead
// of wrapping.
Uint8 Channel(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }
// SDL2_gfx takes 16-bit coordinates. Without the clamp a point at 40000 would wrap to -25536 and
// show up on the other side.
Sint16 Px(float v) { return static_cast<Sint16>(std::clamp(std::lround(v), -32000L, 32000L)); }
// The remainder is taken to the nearest full turn, so 359.995 counts as -0.005 and is upright, as
// is 720.
bool Upright(float degrees) { return std::abs(std::remainder(degrees, 360.0f)) < 0.01f; }

// The PNG image in `file`, decoded only once its header says it is no larger than
// Drawer::kMaxImageSide either way (a small file may hold an image of gigabytes); nullptr with
// `why` set when it is not.
SDL_Surface* LoadPng(const std::filesystem::path& file, std::string& why) {
  SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!in) {
    why = SDL_GetError();
    return nullptr;
  }
  // The signature, then the header chunk, which comes first: its length, "IHDR", width, height.
  unsigned char head[24];
  const bool png = SDL_RWread(in, head, 1, sizeof head) == sizeof head &&
                   std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0;
  const auto side = [&head](int at) {
    return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 | std::uint32_t{head[at + 2]} << 8 |
           std::uint32_t{head[at + 3]};
  };
  const std::uint32_t width = png ? side(16) : 0, height = png ? side(20) : 0;
  if (!png) {
    why = "not a PNG image";
  } else if (width > Drawer::kMaxImageSide || height > Drawer::kMaxImageSide) {
    why = std::to_string(width) + "x" + std::to_string(height) + " pixels, more than the " +
          std::to_string(Drawer::kMaxImageSide) + "x" + std::to_string(Drawer::kMaxImageSide) + " an image may be";
  } else if (SDL_RWseek(in, 0, RW_SEEK_SET) == 0) {
    SDL_Surface* s = IMG_LoadTyped_RW(in, 1, "PNG");
    if (!s) why = IMG_GetError();
    return s;
  } else {
    why = SDL_GetError();
  }
  SDL_RWclose(in);
  return nullptr;
}

// Whether a shape lies wholly outside `area` (text and the screen effects never do).
bool Outside(const DrawCommand& c, const DrawList& list, const SDL_Rect& area) {
  const std::optional<ScreenRect> r = Reach(c, list);
  return r && (r->x + r->w < float(area.x) || r->y + r->h < float(area.y) || r->x > float(area.x + area.w) ||
               r->y > float(area.y + area.h));
}

}  // namespace

Drawer::Drawer(Video& video, Resources& resources) : video_(video), resources_(resources), glyphs_(video.renderer()) {}

Drawer::~Drawer() {
  for (auto& [path, p] : textures_) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.prepared) SDL_DestroyTexture(p.prepared);
    if (p.pixels) SDL_FreeSurface(p.pixels);
  }
  if (grain_) SDL_DestroyTexture(grain_);
  if (vignette_.texture) SDL_DestroyTexture(vignette_.texture);
  if (kept_.texture) SDL_DestroyTexture(kept_.texture);
}

bool Drawer::OpenFont() {
  // The text prepared here covers the case where Locate finds nothing; when there is a file, Open
  // is handed the string for its own reason.
  std::string error = "no font file " + std::string(kFontPath) + ".ttf under the asset roots";
  const auto file = resources_.Locate(kFontPath, ".ttf");
  if (file && glyphs_.Open(*file, &error)) return true;
  LogError("Text is not drawn: " + error);
  return false;
}

void Drawer::Render(World& world) {
  const auto start = std::chrono::steady_clock::now();
  const Letterbox box = video_.letterbox();
  // An empty box skips building and drawing, but the time below is still taken, so lastSeconds_
  // never keeps an older frame's value.
  if (box.width > 0 && box.height > 0) {
    // Seen by the canvases from the next frame's UI phase on (a resize lays the UI out again).
    world.platform().screen = {box.width, box.height};
    BuildDrawList(world, list_, DrawSettings{box.size()});
    // The overlay gets the list once the world's commands are in it, so what it appends is drawn
    // over them.
    if (overlay_) overlay_(list_);
    Draw(list_);
  }
  lastSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Drawer::Draw(const DrawList& list) {
  SDL_Renderer* r = video_.renderer();
  box_ = video_.letterbox();
  calls_ = 0;
  madeCopy_ = false;
  SDL_RenderSetClipRect(r, nullptr);
  const Vec2 out = video_.outputPixels();
  if (box_.width < static_cast<int>(out.x) || box_.height < static_cast<int>(out.y)) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);  // the bars
    SDL_RenderClear(r);
  }
  const SDL_Rect view{box_.x, box_.y, box_.width, box_.height}, screen{0, 0, box_.width, box_.height};
  const std::size_t worldEnd = WorldPassEnd(list), end = list.commands().size();
  const std::size_t vignette = video_.software() ? KeptVignette(list, worldEnd) : kNone;
  if (DrawKeptWorld(list, worldEnd, vignette)) {
    Target(view, screen);
    if (vignette != kNone) {
      // The rain under the vignette, over a picture that has it already (and the shades before
      // it): as it shows through it.
      seenThrough_ = &list.commands()[vignette];
      for (std::size_t i = worldEnd; i < vignette; ++i)
        if (std::holds_alternative<LineShape>(list.commands()[i].shape)) DrawCommands(list, i, i + 1);
      seenThrough_ = nullptr;
    }
    DrawCommands(list, vignette != kNone ? vignette + 1 : worldEnd, end);
  } else {
    Target(view, screen);
    DrawWorld(list, worldEnd, kNone);
    DrawCommands(list, worldEnd, end);
  }
  Flush();
  SDL_RenderSetClipRect(r, nullptr);
  // A copy made at an image's size while drawing the world changes how it looks by a texel here
  // and there: the whole world is drawn again next frame, so that no seam shows where only part is.
  if (madeCopy_) kept_.valid = false;
  kept_.list = list;
  kept_.listed = true;
  kept_.vignette = vignette;
  // SDL queues draw calls until presenting; run them now so that drawing time is measured here.
  SDL_RenderFlush(r);
}

std::size_t Drawer::KeptVignette(const DrawList& list, std::size_t worldEnd) {
  for (std::size_t i = worldEnd; i < list.commands().size(); ++i) {
    const DrawCommand& c = list.commands()[i];
    if (c.clip >= 0) return kNone;
    if (std::holds_alternative<VignetteShape>(c.shape)) return c.color.a > 0 ? i : kNone;
    if (!std::holds_alternative<LineShape>(c.shape) && !std::holds_alternative<ShadeShape>(c.shape)) return kNone;
  }
  return kNone;
}

bool Drawer::SameKeptShades(const DrawList& list, std::size_t worldEnd, std::size_t vignette) const {
  const DrawList& was = kept_.list;
  const auto shades = [](const DrawList& l, std::size_t from, std::size_t to) {
    std::vector<const DrawCommand*> out;
    for (std::size_t i = from; i < to; ++i)
      if (std::holds_alternative<ShadeShape>(l.commands()[i].shape)) out.push_back(&l.commands()[i]);
    return out;
  };
  const std::vector<const DrawCommand*> a = shades(was, WorldPassEnd(was), kept_.vignette),
                                        b = shades(list, worldEnd, vignette);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!DrawnAlike(was, *a[i], list, *b[i])) return false;
  return true;
}

bool Drawer::DrawKeptWorld(const DrawList& list, std::size_t worldEnd, std::size_t vignette) {
  if (!video_.software() || !(list.screen() == box_.size())) return false;
  SDL_Renderer* r = video_.renderer();
  WorldChanges changes = kept_.listed ? CompareWorld(kept_.list, list) : WorldChanges{.everything = true, .areas = {}};
  // The vignette darkens the whole picture: one that came, went or changed changes everything.
  if (kept_.listed && (vignette == kNone) != (kept_.vignette == kNone))
    changes.everything = true;
  else if (vignette != kNone && kept_.listed &&
           (!DrawnAlike(kept_.list, kept_.list.commands()[kept_.vignette], list, list.commands()[vignette]) ||
            !SameKeptShades(list, worldEnd, vignette)))
    changes.everything = true;  // so do the shades under it
  // A world on the move changes nearly everywhere: drawn straight onto the screen, it saves the copy.
  if (changes.Area(box_.size()) > kKeptRedrawShare * float(box_.width) * float(box_.height)) {
    kept_.valid = false;
    return false;
  }
  // As large as the screen's far corner on the output, and drawn at the screen's place there:
  // SDL's software renderer rounds some coordinates towards zero, so a shape comes out exactly
  // as on the screen only where it has the same coordinates.
  const int w = box_.x + box_.width, h = box_.y + box_.height;
  if (kept_.width != w || kept_.height != h) {
    if (kept_.texture) SDL_DestroyTexture(kept_.texture);
    // The window's own format: drawn into it, every blend comes out as it does on the screen.
    // (None made: the world is drawn straight onto the screen, at this size from now on.)
    kept_.texture = SDL_CreateTexture(r, SDL_GetWindowPixelFormat(video_.window()), SDL_TEXTUREACCESS_TARGET, w, h);
    if (kept_.texture) SDL_SetTextureBlendMode(kept_.texture, SDL_BLENDMODE_NONE);
    kept_.width = w;
    kept_.height = h;
    kept_.valid = false;
  }
  if (!kept_.texture) return false;
  if (SDL_SetRenderTarget(r, kept_.texture) != 0) return false;
  const SDL_Rect view{box_.x, box_.y, box_.width, box_.height};
  if (!kept_.valid) {
    Target(view, {0, 0, box_.width, box_.height});
    DrawWorld(list, worldEnd, vignette);
  } else {
    for (const ScreenRect a : changes.areas) {
      Target(view, {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.w), static_cast<int>(a.h)});
      DrawWorld(list, worldEnd, vignette);
    }
  }
  Flush();
  SDL_SetRenderTarget(r, nullptr);
  kept_.valid = true;
  SDL_RenderSetClipRect(r, nullptr);
  SDL_RenderCopy(r, kept_.texture, &view, &view);
  ++calls_;
  return true;
}

void Drawer::Target(const SDL_Rect& view, const SDL_Rect& area) {
  Flush();
  view_ = view;
  area_ = area;
  origin_ = {float(view.x), float(view.y)};
  clip_ = -2;
}

void Drawer::DrawWorld(const DrawList& list, std::size_t worldEnd, std::size_t vignette) {
  ClearUncovered(list, worldEnd);
  DrawCommands(list, 0, worldEnd);
  if (vignette == kNone) return;
  for (std::size_t i = worldEnd; i < vignette; ++i)  // the shades, under the vignette as in the list
    if (std::holds_alternative<ShadeShape>(list.commands()[i].shape)) DrawCommands(list, i, i + 1);
  const DrawCommand& v = list.commands()[vignette];
  Flush();
  Clip(-1, list);
  DrawVignette(std::get<VignetteShape>(v.shape), v.color);
}

void Drawer::ClearUncovered(const DrawList& list, std::size_t worldEnd) {
  // Rows that an opaque upright rectangle spans from edge to edge of the area are painted over
  // whatever the clear leaves there. SDL's software renderer fills a rectangle from its corner
  // rounded towards zero over its size rounded down: its first row is at most ceil(top), its end
  // at least floor(bottom) - 1, and the same across.
  bands_.clear();
  for (std::size_t i = 0; i < worldEnd; ++i) {
    const DrawCommand& c = list.commands()[i];
    const auto* rect = std::get_if<RectShape>(&c.shape);
    if (!rect || c.clip >= 0 || Channel(c.color.a) != 255 || !Upright(rect->rotation) || rect->radius >= 0.5f) continue;
    const float hx = std::abs(rect->size.x) * 0.5f, hy = std::abs(rect->size.y) * 0.5f;
    const float x0 = std::ceil(rect->center.x - hx), x1 = std::floor(rect->center.x + hx) - 1;
    if (x0 > float(area_.x) || x1 < float(area_.x + area_.w)) continue;
    const float y0 = std::ceil(rect->center.y - hy), y1 = std::floor(rect->center.y + hy) - 1;
    if (y1 > y0) bands_.push_back({static_cast<int>(std::max(y0, -1.0f)), static_cast<int>(std::min(y1, 1e6f))});
  }
  std::sort(bands_.begin(), bands_.end());
  SDL_Renderer* r = video_.renderer();
  const Color bg = list.clearColor;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
  Clip(-1, list);
  const auto fill = [&](int from, int to) {
    from = std::max(from, area_.y), to = std::min(to, area_.y + area_.h);
    if (to <= from) return;
    const SDL_Rect gap{view_.x + area_.x, view_.y + from, area_.w, to - from};
    SDL_RenderFillRect(r, &gap);
    ++calls_;
  };
  int row = area_.y;  // rows above this one are covered or cleared
  for (const auto& [top, end] : bands_) {
    if (top > row) fill(row, top);
    row = std::max(row, end);
  }
  fill(row, area_.y + area_.h);
}

void Drawer::DrawCommands(const DrawList& list, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    const DrawCommand& c = list.commands()[i];
    if (c.color.a <= 0 && !std::holds_alternative<FilmGrainShape>(c.shape)) continue;
    if (Outside(c, list, area_)) continue;  // SDL would clip it all, at a cost
    Clip(c.clip, list);
    if (auto* line = std::get_if<LineShape>(&c.shape)) {
      if (line->count < 2) continue;
      Batch(nullptr);
      const std::size_t corners = mesh_.vertices.size();
      TessellateLine(&list.points()[line->first], line->count, line->width, c.color, origin_, mesh_);
      if (seenThrough_)  // each corner as the vignette darkens it there, blended in between
        for (std::size_t v = corners; v < mesh_.vertices.size(); ++v) {
          Vertex& q = mesh_.vertices[v];
          const Color seen = SeenThroughVignette(c.color, {q.x - origin_.x, q.y - origin_.y});
          q.r = Channel(seen.r), q.g = Channel(seen.g), q.b = Channel(seen.b);
        }
    } else if (auto* img = std::get_if<ImageShape>(&c.shape)) {
      Image(list, *img, c.color);
    } else if (auto* text = std::get_if<TextShape>(&c.shape)) {
      Text(list, c, *text);
    } else if (auto* v = std::get_if<VignetteShape>(&c.shape)) {
      Flush();
      DrawVignette(*v, c.color);
    } else if (auto* g = std::get_if<FilmGrainShape>(&c.shape)) {
      Flush();
      Grain(*g);
    } else if (auto* shade = std::get_if<ShadeShape>(&c.shape)) {
      Batch(nullptr);
      TessellateShade(list.points().data() + shade->first, shade->count, {0, 0, float(box_.width), float(box_.height)},
                      c.color, origin_, mesh_);
    } else if (auto* p = std::get_if<PolygonShape>(&c.shape)) {
      if (p->count < 3) continue;
      Flush();
      outline_.assign(list.points().begin() + p->first, list.points().begin() + p->first + p->count);
      for (Vec2& q : outline_) q = q + origin_;
      Fill(c);
    } else {
      Flush();
      Fill(c);
    }
  }
}

void Drawer::Clip(int clip, const DrawList& list) {
  if (clip == clip_) return;
  Flush();
  clip_ = clip;
  SDL_Rect rect{view_.x + area_.x, view_.y + area_.y, area_.w, area_.h};  // never onto the bars
  if (clip >= 0 && static_cast<std::size_t>(clip) < list.clips().size()) {
    const ScreenRect c = list.clips()[static_cast<std::size_t>(clip)];
    const SDL_Rect want{view_.x + static_cast<int>(std::floor(c.x)), view_.y + static_cast<int>(std::floor(c.y)),
                        static_cast<int>(std::ceil(c.w)), static_cast<int>(std::ceil(c.h))};
    SDL_Rect both{};
    if (!SDL_IntersectRect(&rect, &want, &both)) both = {rect.x, rect.y, 0, 0};
    rect = both;
  }
  SDL_RenderSetClipRect(video_.renderer(), &rect);
}

void Drawer::Batch(SDL_Texture* texture) {
  // One SDL call can use only one texture. Flush draws with batchTexture_, so it has to run before
  // the member is replaced. Text, a line and text again from the same page therefore take three
  // calls.
  if (texture != batchTexture_) Flush();
  batchTexture_ = texture;
}

void Drawer::Flush() {
  // Cheap when nothing waits, so callers flush without checking first.
  if (mesh_.empty()) return;
  // This mode governs untextured triangles; textured ones use their texture's own. Fill may have
  // left it at no blending after an opaque rectangle.
  SDL_SetRenderDrawBlendMode(video_.renderer(), SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(video_.renderer(), batchTexture_, reinterpret_cast<const SDL_Vertex*>(mesh_.vertices.data()),
                     static_cast<int>(mesh_.vertices.size()), mesh_.indices.data(),
                     static_cast<int>(mesh_.indices.size()));
  ++calls_;
  mesh_.Clear();
}

// Rectangles, ellipses and polygons (a polygon's points already in outline_).
void Drawer::Fill(const DrawCommand& c) {
  SDL_Renderer* r = video_.renderer();
  const Uint8 cr = Channel(c.color.r), cg = Channel(c.color.g), cb = Channel(c.color.b), ca = Channel(c.color.a);
  ++calls_;
  bool smooth = false;  // anti-aliased edge
  if (auto* rect = std::get_if<RectShape>(&c.shape)) {
    const Vec2 ctr = rect->center + origin_, half{std::abs(rect->size.x) * 0.5f, std::abs(rect->size.y) * 0.5f};
    if (Upright(rect->rotation) && rect->radius < 0.5f) {
      SDL_SetRenderDrawBlendMode(r, ca == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
      const SDL_FRect f{ctr.x - half.x, ctr.y - half.y, half.x * 2, half.y * 2};
      SDL_RenderFillRectF(r, &f);
      return;
    }
    // Rounded or turned: a polygon fill (SDL2_gfx's own rounded box blends its middle row twice
    // when translucent).
    Outline(*rect, origin_, outline_);
  } else if (auto* e = std::get_if<CircleShape>(&c.shape)) {
    const Vec2 ctr = e->center + origin_;
    const float rx = std::abs(e->size.x) * 0.5f, ry = std::abs(e->size.y) * 0.5f;
    if (Upright(e->rotation) || std::abs(rx - ry) < 0.5f) {
      filledEllipseRGBA(r, Px(ctr.x), Px(ctr.y), Px(rx), Px(ry), cr, cg, cb, ca);
      // The smoothed edge goes over the fill's: on a translucent shape it would show as a ring.
      // Below two pixels of radius SDL2_gfx's smoothed edge is four corner pixels around an
      // empty middle (an X on an eye or a coin's shine in a small window): the fill alone then.
      if (ca == 255 && Px(rx) >= 2 && Px(ry) >= 2)
        aaellipseRGBA(r, Px(ctr.x), Px(ctr.y), Px(rx), Px(ry), cr, cg, cb, ca);
      return;
    }
    Outline(*e, origin_, outline_);
    smooth = true;
  } else {
    smooth = true;  // a polygon
  }
  if (outline_.size() < 3) return;
  xs_.resize(outline_.size());
  ys_.resize(outline_.size());
  for (std::size_t i = 0; i < outline_.size(); ++i) {
    xs_[i] = Px(outline_[i].x);
    ys_[i] = Px(outline_[i].y);
  }
  const int n = static_cast<int>(outline_.size());
  filledPolygonRGBA(r, xs_.data(), ys_.data(), n, cr, cg, cb, ca);
  if (smooth && ca == 255) aapolygonRGBA(r, xs_.data(), ys_.data(), n, cr, cg, cb, ca);
}

void Drawer::Image(const DrawList& list, const ImageShape& img, Color color) {
  Picture* pic = Texture(list.string(img.texture));
  if (!pic) return;
  SDL_Texture* t = pic->texture;
  if (!Upright(img.rotation) || img.size.x < 0 || img.size.y < 0) {  // turned or mirrored: textured triangles
    Batch(t);
    TessellateImage(img, color, origin_, mesh_);
    return;
  }
  Flush();
  int tw = 0, th = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  // The size one repeat of the texture is drawn at, and the tint.
  const float su = img.uvScale.x == 0 ? 1 : std::abs(img.uvScale.x),
              sv = img.uvScale.y == 0 ? 1 : std::abs(img.uvScale.y);
  // A 300 pixel wide image with a uvScale of 3 repeats its texture three times, so one repeat is
  // 100 wide. A scale of 0 counts as 1, which avoids dividing by zero.
  const Look look{static_cast<int>(std::lround(img.size.x / su)), static_cast<int>(std::lround(img.size.y / sv)),
                  (std::uint32_t(Channel(color.r)) << 24) | (std::uint32_t(Channel(color.g)) << 16) |
                      (std::uint32_t(Channel(color.b)) << 8) | Channel(color.a)};
  // Only the software renderer gains from a ready-made copy, and only when the texture would
  // otherwise be scaled or tinted on each draw.
  SDL_Texture* prepared =
      video_.software() && (look.w != tw || look.h != th || look.rgba != 0xFFFFFFFFu) ? Prepared(*pic, look) : nullptr;
  if (!prepared) {
    // The modulation stays on the texture after the draw, so it is set for plain white too;
    // otherwise the previous image's tint would carry over.
    SDL_SetTextureColorMod(t, Channel(color.r), Channel(color.g), Channel(color.b));
    SDL_SetTextureAlphaMod(t, Channel(color.a));
  }
  const Vec2 ctr = img.center + origin_;
  ImagePieces(img, [&](ScreenRect box, ScreenRect uv) {
    if (prepared) {
      // Pixel for pixel: each piece's edges rounded to whole pixels, the ones tiles share alike.
      const auto x0 = std::lround(ctr.x + box.x), x1 = std::lround(ctr.x + box.x + box.w);
      const auto y0 = std::lround(ctr.y + box.y), y1 = std::lround(ctr.y + box.y + box.h);
      // Rounding both edges can make a piece a pixel larger than the copy; the limit keeps the
      // source rectangle inside it.
      const int w = std::min(look.w, static_cast<int>(x1 - x0)), h = std::min(look.h, static_cast<int>(y1 - y0));
      if (w <= 0 || h <= 0) return;
      // Keeps the piece inside the copy after rounding: with look.w 4, w 1 and uv.x 0.875, 3.5
      // rounds to 4 and is pulled back to 3. The range is valid because w never exceeds look.w.
      const int sx = std::clamp(static_cast<int>(std::lround(uv.x * look.w)), 0, look.w - w);
      const int sy = std::clamp(static_cast<int>(std::lround(uv.y * look.h)), 0, look.h - h);
      const SDL_Rect src{sx, sy, w, h}, dst{static_cast<int>(x0), static_cast<int>(y0), w, h};
      SDL_RenderCopy(video_.renderer(), prepared, &src, &dst);
    } else {
      // A slice thinner than half a texel would round to nothing, so at least one texel is taken.
      const SDL_Rect src{static_cast<int>(std::lround(uv.x * tw)), static_cast<int>(std::lround(uv.y * th)),
                         std::max(1, static_cast<int>(std::lround(uv.w * tw))),
                         std::max(1, static_cast<int>(std::lround(uv.h * th)))};
      const SDL_FRect dst{ctr.x + box.x, ctr.y + box.y, box.w, box.h};
      SDL_RenderCopyF(video_.renderer(), t, &src, &dst);
    }
    ++calls_;
  });
}

SDL_Texture* Drawer::Prepared(Picture& p, Look look) {
  constexpr int kLargest = 4096;
  if (!p.pixels || look.w <= 0 || look.h <= 0 || look.w > kLargest || look.h > kLargest) return nullptr;
  if (p.prepared && p.preparedLook == look) return p.prepared;
  const bool askedBefore = p.asked == look;
  p.asked = look;
  if (!askedBefore) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, look.w, look.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_Texture* t = nullptr;
  if (SDL_SoftStretch(p.pixels, nullptr, s, nullptr) == 0) {  // nearest, as SDL scales textures by default
    // The tint, as SDL's colour and alpha modulation apply it.
    const std::uint32_t mr = look.rgba >> 24, mg = (look.rgba >> 16) & 0xFF, mb = (look.rgba >> 8) & 0xFF,
                        ma = look.rgba & 0xFF;
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        const std::uint32_t c = row[x];
        row[x] = ((c >> 24) * ma / 255) << 24 | (((c >> 16) & 0xFF) * mr / 255) << 16 |
                 (((c >> 8) & 0xFF) * mg / 255) << 8 | (c & 0xFF) * mb / 255;
      }
    }
    t = SDL_CreateTextureFromSurface(video_.renderer(), s);
  }
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  if (p.prepared) SDL_DestroyTexture(p.prepared);
  p.prepared = t;
  madeCopy_ = true;
  p.preparedLook = look;
  return t;
}

void Drawer::Text(const DrawList& list, const DrawCommand& c, const TextShape& t) {
  if (!glyphs_.ready()) return;
  const std::string& s = list.string(t.text);
  Vec2 topLeft = t.position + origin_;
  // Layout wants the top left corner. Centered text gives its middle and baseline text its
  // baseline, so both are moved; any other alignment is taken as the corner already.
  if (t.align == TextAlign::Center) {
    topLeft.x -= glyphs_.Measure(s, t.fontSize) * 0.5f;
    topLeft.y -= glyphs_.LineHeight(t.fontSize) * 0.5f;
  } else if (t.align == TextAlign::BaselineLeft) {
    topLeft.y -= glyphs_.Ascent(t.fontSize);
  }
  glyphs_.Layout(s, t.fontSize, topLeft, [&](SDL_Texture* page, const SDL_Rect& src, const SDL_FRect& dst) {
    // Glyphs of one string may lie on different pages, so the texture is checked for each; a run
    // on one page stays in one call.
    Batch(page);
    // Turns page pixels into the 0 to 1 texture coordinates the mesh uses.
    const float k = 1.0f / GlyphCache::kPageSize;
    AddQuad(mesh_, {dst.x, dst.y, dst.w, dst.h}, {src.x * k, src.y * k, src.w * k, src.h * k}, c.color);
  });
}

void Drawer::DrawVignette(const VignetteShape& v, Color color) {
  SDL_Renderer* r = video_.renderer();
  const std::uint32_t rgb =
      (std::uint32_t(Channel(color.r)) << 16) | (std::uint32_t(Channel(color.g)) << 8) | Channel(color.b);
  // Made again only when something it shows changed (the intensity while it fades, say).
  const bool same = vignette_.texture && vignette_.width == box_.width && vignette_.height == box_.height &&
                    std::abs(vignette_.shape.intensity - v.intensity) < 0.004f &&
                    vignette_.shape.smoothness == v.smoothness && vignette_.shape.center == v.center &&
                    vignette_.rgb == rgb;
  if (!same) {
    if (!vignette_.texture || vignette_.width != box_.width || vignette_.height != box_.height) {
      if (vignette_.texture) SDL_DestroyTexture(vignette_.texture);
      vignette_.texture =
          SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, box_.width, box_.height);
      if (!vignette_.texture) return;
      SDL_SetTextureBlendMode(vignette_.texture, SDL_BLENDMODE_BLEND);
      vignette_.width = box_.width;
      vignette_.height = box_.height;
    }
    vignette_.shape = v;
    vignette_.rgb = rgb;
    std::uint32_t lut[256];  // alpha by radius in steps of 1.5/255
    for (int i = 0; i < 256; ++i) lut[i] = (std::uint32_t(Channel(VignetteAlpha(v, i * 1.5f / 255.0f))) << 24) | rgb;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(vignette_.texture, nullptr, &pixels, &pitch) != 0) return;
    const std::size_t w = static_cast<std::size_t>(box_.width);
    if (vignette_.radius.size() != w * static_cast<std::size_t>(box_.height) || !(vignette_.radiusCenter == v.center)) {
      vignette_.radius.resize(w * static_cast<std::size_t>(box_.height));
      vignette_.radiusCenter = v.center;
      const float cx = v.center.x * box_.width, cy = v.center.y * box_.height;
      const float ix = 2.0f / box_.width, iy = 2.0f / box_.height;
      for (int y = 0; y < box_.height; ++y) {
        const float ny = (y + 0.5f - cy) * iy;
        for (int x = 0; x < box_.width; ++x) {
          const float nx = (x + 0.5f - cx) * ix;
          vignette_.radius[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(
              std::min(255, static_cast<int>(std::sqrt(nx * nx + ny * ny) * (255.0f / 1.5f))));
        }
      }
    }
    for (int y = 0; y < box_.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      const std::uint8_t* radius = &vignette_.radius[static_cast<std::size_t>(y) * w];
      for (int x = 0; x < box_.width; ++x) row[x] = lut[radius[x]];
    }
    SDL_UnlockTexture(vignette_.texture);
  }
  // Only the parts outside the clear middle: the square inside its clear ellipse is skipped.
  const float clear = VignetteClearRadius(v) * 0.7071f;
  const int x0 = std::clamp(static_cast<int>(v.center.x * box_.width - clear * box_.width * 0.5f), 0, box_.width);
  const int x1 = std::clamp(static_cast<int>(v.center.x * box_.width + clear * box_.width * 0.5f), x0, box_.width);
  const int y0 = std::clamp(static_cast<int>(v.center.y * box_.height - clear * box_.height * 0.5f), 0, box_.height);
  const int y1 = std::clamp(static_cast<int>(v.center.y * box_.height + clear * box_.height * 0.5f), y0, box_.height);
  const SDL_Rect parts[4] = {{0, 0, box_.width, y0},
                             {0, y1, box_.width, box_.height - y1},
                             {0, y0, x0, y1 - y0},
                             {x1, y0, box_.width - x1, y1 - y0}};
  SDL_SetTextureAlphaMod(vignette_.texture, Channel(color.a));
  for (const SDL_Rect& p : parts) {
    if (p.w <= 0 || p.h <= 0) continue;
    const SDL_Rect dst{p.x + view_.x, p.y + view_.y, p.w, p.h};
    SDL_RenderCopy(r, vignette_.texture, &p, &dst);
    ++calls_;
  }
}

Color Drawer::SeenThroughVignette(Color c, Vec2 at) const {
  // What blending c, then the vignette's colour u at its darkening a there, leaves is what
  // blending u at a, then c(1 - a) + u a leaves: only the colour changes.
  if (vignette_.radius.empty() || !seenThrough_) return c;
  const int x = std::clamp(static_cast<int>(at.x), 0, vignette_.width - 1);
  const int y = std::clamp(static_cast<int>(at.y), 0, vignette_.height - 1);
  const std::uint8_t radius = vignette_.radius[static_cast<std::size_t>(y) * static_cast<std::size_t>(vignette_.width) +
                                               static_cast<std::size_t>(x)];
  const float a = float(Channel(VignetteAlpha(vignette_.shape, radius * 1.5f / 255.0f))) / 255.0f *
                  float(Channel(seenThrough_->color.a)) / 255.0f;
  const auto mix = [a](float ci, std::uint32_t u) { return ci * (1 - a) + float(u & 0xFF) / 255.0f * a; };
  return {mix(c.r, vignette_.rgb >> 16), mix(c.g, vignette_.rgb >> 8), mix(c.b, vignette_.rgb), c.a};
}

SDL_Texture* Drawer::GrainTexture(float alpha) {
  // The strength is baked into the texture (made again when it changes): SDL's software
  // renderer blends a texture of its own alpha much faster than one with an alpha modulation.
  const auto level = static_cast<int>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 64));
  // The strength has 64 steps above zero, so a small change that rounds to the same level reuses
  // the texture.
  if (grain_ && grainLevel_ == level) return grain_;
  if (!grain_) {
    grain_ = SDL_CreateTexture(video_.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kGrainSize,
                               kGrainSize);
    if (!grain_) return nullptr;
    SDL_SetTextureBlendMode(grain_, SDL_BLENDMODE_BLEND);
  }
  grainLevel_ = level;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kGrainSize) * kGrainSize);
  for (std::size_t i = 0; i < px.size(); ++i) {
    // The hash depends only on the pixel's index, so a rebuild keeps every speck in place and
    // changes just its strength. Bit 0 picks light or dark, and bits 8 to 15 the size of n.
    const std::uint32_t h = Mix(static_cast<std::uint32_t>(i) * 0x9E3779B1u + 7);
    const std::uint32_t light = (h & 1) ? 0xFFFFFFu : 0;  // light and dark specks
    const float n = static_cast<float>((h >> 8) & 0xFF) / 255.0f;
    // Specks on about one pixel in seven: the many fainter ones (n below kSpeck) hardly showed,
    // carrying a third of the grain's strength (n^6 summed), yet cost most of the blending;
    // the kept ones are made stronger by the root of what was dropped, so the grain looks as strong.
    constexpr float kSpeck = 0.85f, kStronger = 1.2135f;  // 1 / sqrt(1 - kSpeck^7)
    // The brightest speck (n = 1) gets 255 * 1.2135 / 2, cut to 154, at level 32; at level 64 it
    // would be 309 and is capped at 255.
    const auto a = n < kSpeck ? 0u
                              : std::min(255u, static_cast<std::uint32_t>(n * n * n * 255.0f * kStronger *
                                                                          static_cast<float>(level) / 64.0f));
    px[i] = (a << 24) | light;
  }
  SDL_UpdateTexture(grain_, nullptr, px.data(), kGrainSize * 4);
  return grain_;
}

void Drawer::Grain(const FilmGrainShape& g) {
  // A higher response keeps the grain fainter (it shows less over bright parts of a picture).
  SDL_Texture* t = GrainTexture(g.intensity * (0.8f - 0.3f * g.response));
  if (!t || grainLevel_ == 0) return;
  // One texel per output pixel (two on large screens), the tiling shifted every frame.
  const int texel = std::max(1, static_cast<int>(std::lround(box_.height / 1200.0)));
  const int tile = kGrainSize * texel;
  const std::uint32_t h = Mix(g.seed);
  const int ox = static_cast<int>(h % kGrainSize) * texel, oy = static_cast<int>((h >> 16) % kGrainSize) * texel;
  for (int y = view_.y - oy; y < view_.y + box_.height; y += tile)
    for (int x = view_.x - ox; x < view_.x + box_.width; x += tile) {
      const SDL_Rect dst{x, y, tile, tile};
      SDL_RenderCopy(video_.renderer(), t, nullptr, &dst);
      ++calls_;
    }
}

Drawer::Picture* Drawer::Texture(const std::string& path) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second.texture ? &it->second : nullptr;
  Picture& p = textures_[path];
  auto file = resources_.Locate(path, "");
  if (!file || !std::filesystem::is_regular_file(*file)) file = resources_.Locate(path, ".png");
  std::string why = "no such file under the asset roots";
  if (SDL_Surface* loaded = file ? LoadPng(*file, why) : nullptr) {
    p.pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!p.pixels) why = SDL_GetError();
  }
  if (p.pixels) p.texture = SDL_CreateTextureFromSurface(video_.renderer(), p.pixels);
  if (p.texture) {
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    return &p;
  }
  if (p.pixels) why = SDL_GetError();
  LogError("Image '" + path + "' is not drawn: " + why);
  if (p.pixels) SDL_FreeSurface(p.pixels);
  p.pixels = nullptr;
  return nullptr;
}

}  // namespace engine::sdl
