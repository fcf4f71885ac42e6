#include "engine/sdl/drawer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"

namespace engine::sdl {
namespace {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

constexpr int kGrainSize = 256;

std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

}  // namespace

Drawer::Drawer(Video& video, Resources& resources) : video_(video), resources_(resources), glyphs_(video.renderer()) {}

Drawer::~Drawer() {
  for (auto& [path, t] : textures_)
    if (t) SDL_DestroyTexture(t);
  if (grain_) SDL_DestroyTexture(grain_);
}

void Drawer::Render(World& world) {
  const auto start = std::chrono::steady_clock::now();
  box_ = video_.letterbox();
  screen_ = box_.size();
  if (box_.width > 0 && box_.height > 0) {
    BuildDrawList(world, list_, DrawSettings{screen_});
    Draw(list_);
  }
  lastSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Drawer::Draw(const DrawList& list) {
  SDL_Renderer* r = video_.renderer();
  box_ = video_.letterbox();
  origin_ = {float(box_.x), float(box_.y)};
  batches_ = 0;
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);  // the bars
  SDL_RenderClear(r);
  const Color bg = list.clearColor;
  SDL_SetRenderDrawColor(r, static_cast<Uint8>(bg.r * 255), static_cast<Uint8>(bg.g * 255), static_cast<Uint8>(bg.b * 255), 255);
  const SDL_Rect view{box_.x, box_.y, box_.width, box_.height};
  SDL_RenderFillRect(r, &view);
  batchTexture_ = nullptr;
  batchClip_ = -2;
  mesh_.Clear();
  for (const DrawCommand& c : list.commands()) {
    if (auto* img = std::get_if<ImageShape>(&c.shape)) {
      if (SDL_Texture* t = Texture(list.string(img->texture))) {
        Use(t, c.clip, list);
        TessellateImage(*img, c.color, origin_, mesh_);
      }
    } else if (auto* text = std::get_if<TextShape>(&c.shape)) {
      Text(list, c, *text);
    } else if (auto* grain = std::get_if<FilmGrainShape>(&c.shape)) {
      if (SDL_Texture* t = GrainTexture()) {
        Use(t, c.clip, list);
        Grain(*grain);
      }
    } else {
      Use(nullptr, c.clip, list);
      Tessellate(list, c, origin_, mesh_);
    }
  }
  Flush();
  SDL_RenderSetClipRect(r, nullptr);
}

void Drawer::Use(SDL_Texture* texture, int clip, const DrawList& list) {
  if (texture == batchTexture_ && clip == batchClip_) return;
  Flush();
  batchTexture_ = texture;
  if (clip != batchClip_) {
    batchClip_ = clip;
    SDL_Rect rect{box_.x, box_.y, box_.width, box_.height};  // never onto the bars
    if (clip >= 0 && static_cast<std::size_t>(clip) < list.clips().size()) {
      const ScreenRect c = list.clips()[static_cast<std::size_t>(clip)];
      const SDL_Rect want{box_.x + static_cast<int>(std::floor(c.x)), box_.y + static_cast<int>(std::floor(c.y)),
                          static_cast<int>(std::ceil(c.w)), static_cast<int>(std::ceil(c.h))};
      SDL_Rect both{};
      if (!SDL_IntersectRect(&rect, &want, &both)) both = {box_.x, box_.y, 0, 0};
      rect = both;
    }
    SDL_RenderSetClipRect(video_.renderer(), &rect);
  }
}

void Drawer::Flush() {
  if (mesh_.empty()) return;
  SDL_RenderGeometry(video_.renderer(), batchTexture_, reinterpret_cast<const SDL_Vertex*>(mesh_.vertices.data()),
                     static_cast<int>(mesh_.vertices.size()), mesh_.indices.data(), static_cast<int>(mesh_.indices.size()));
  ++batches_;
  mesh_.Clear();
}

void Drawer::Text(const DrawList& list, const DrawCommand& c, const TextShape& t) {
  if (!fontTried_) {
    fontTried_ = true;
    std::string error = "no font file " + std::string(kFontPath) + ".ttf under the asset roots";
    const auto file = resources_.Locate(kFontPath, ".ttf");
    if (!file || !glyphs_.Open(*file, &error)) LogError("Text is not drawn: " + error);
  }
  if (!glyphs_.ready() || c.color.a <= 0) return;
  const std::string& s = list.string(t.text);
  Vec2 topLeft = t.position + origin_;
  if (t.align == TextAlign::Center) {
    topLeft.x -= glyphs_.Measure(s, t.fontSize) * 0.5f;
    topLeft.y -= glyphs_.LineHeight(t.fontSize) * 0.5f;
  }
  glyphs_.Layout(s, t.fontSize, topLeft, [&](SDL_Texture* page, const SDL_Rect& src, const SDL_FRect& dst) {
    Use(page, c.clip, list);
    const float k = 1.0f / GlyphCache::kPageSize;
    AddQuad(mesh_, {dst.x, dst.y, dst.w, dst.h}, {src.x * k, src.y * k, src.w * k, src.h * k}, c.color);
  });
}

SDL_Texture* Drawer::GrainTexture() {
  if (grain_) return grain_;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kGrainSize) * kGrainSize);
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::uint32_t h = Mix(static_cast<std::uint32_t>(i) * 0x9E3779B1u + 7);
    const std::uint32_t level = (h & 1) ? 0xFFFFFFu : 0;  // light and dark specks
    const float n = static_cast<float>((h >> 8) & 0xFF) / 255.0f;
    const auto alpha = static_cast<std::uint32_t>(n * n * n * 255.0f);  // mostly faint
    px[i] = (alpha << 24) | level;
  }
  grain_ = SDL_CreateTexture(video_.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kGrainSize, kGrainSize);
  if (!grain_) return nullptr;
  SDL_UpdateTexture(grain_, nullptr, px.data(), kGrainSize * 4);
  SDL_SetTextureBlendMode(grain_, SDL_BLENDMODE_BLEND);
  return grain_;
}

void Drawer::Grain(const FilmGrainShape& g) {
  // One texel per output pixel (two on large screens), the tiling shifted every frame.
  const float texel = std::max(1.0f, std::round(float(box_.height) / 1200.0f));
  const float tile = kGrainSize * texel;
  const std::uint32_t h = Mix(g.seed);
  const float ox = static_cast<float>(h % kGrainSize) * texel, oy = static_cast<float>((h >> 16) % kGrainSize) * texel;
  const Color c{1, 1, 1, std::clamp(g.intensity * (1.2f - 0.4f * g.response), 0.0f, 1.0f)};
  for (float y = float(box_.y) - oy; y < float(box_.y + box_.height); y += tile)
    for (float x = float(box_.x) - ox; x < float(box_.x + box_.width); x += tile) AddQuad(mesh_, {x, y, tile, tile}, {0, 0, 1, 1}, c);
}

SDL_Texture* Drawer::Texture(const std::string& path) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  SDL_Texture* t = nullptr;
  auto file = resources_.Locate(path, "");
  if (!file || !std::filesystem::is_regular_file(*file)) file = resources_.Locate(path, ".png");
  if (file) t = IMG_LoadTexture(video_.renderer(), file->string().c_str());
  if (t)
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  else
    LogError("Image '" + path + "' is not drawn: " + (file ? std::string(IMG_GetError()) : "no such file under the asset roots"));
  textures_[path] = t;
  return t;
}

}  // namespace engine::sdl
