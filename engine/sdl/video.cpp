/*
 * Opens the desktop window with its renderer and turns drawn frames into pictures or PNG files.
 * Open starts SDL's video and event subsystems, creates the window, then the renderer, and hands
 * all three to one Video object whose destructor undoes them in reverse. Size queries ask SDL
 * afresh on each call, so the letterbox follows a resize. Read and SavePng both copy the
 * renderer's current output into a surface; SavePng then encodes it to a byte vector through a
 * small custom stream before the file on disk is touched.
 */
#include "engine/sdl/video.h"

#include <SDL_image.h>

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "engine/platform/files.h"

namespace engine::sdl {
namespace {

// The stream only borrows the vector stored here by AppendingStream, so the vector must outlive
// it.
std::vector<std::uint8_t>& Buffer(SDL_RWops* rw) {
  return *static_cast<std::vector<std::uint8_t>*>(rw->hidden.unknown.data1);
}

// An SDL stream that appends what is written to `out`: the image is encoded in memory, so that
// writing it to its file is one checked step (SDL_image drops the stream's write errors).
SDL_RWops* AppendingStream(std::vector<std::uint8_t>& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(Buffer(c).size()); };
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    // The write position is always the end, so a zero move from the current position or the end
    // just reports the size. Any other seek fails, even to offset 0 from the start.
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return static_cast<Sint64>(Buffer(c).size());
    return SDL_SetError("an appending stream cannot seek");
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t count) -> size_t {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The caller of this callback is C code, which a C++ exception must not cross. Running out of
    // memory therefore becomes a write of 0 items with the SDL error set.
    try {
      Buffer(c).insert(Buffer(c).end(), bytes, bytes + size * count);
    } catch (const std::bad_alloc&) {
      SDL_SetError("out of memory");
      return 0;
    }
    return count;
  };
  // Frees the stream alone: the collected bytes stay with the caller, who needs them after
  // closing.
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

}  // namespace

std::unique_ptr<Video> Video::Open(const VideoOptions& o, std::string* error) {
  // Copies SDL's error text at once, before the returning Open destroys a half-built Video, whose
  // clean-up makes further SDL calls.
  const auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  // One press, one pointer: no mouse events made from touches, nor touches from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Software drawing presents straight from memory, not through a GL texture (which would load
  // a whole GL stack for nothing).
  if (o.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("Cannot start SDL video");
  // With no display SDL falls back to its offscreen driver: a window to be seen would then run
  // unseen, with nobody told. Hidden windows, and anyone who asks for that driver, may have it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!o.hidden && driver && std::string_view(driver) == "offscreen" && !(asked && *asked)) {
    // No Video exists yet to do this in its destructor, so the successful start above is balanced
    // by hand.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (error)
      *error =
          "No display to open the window on (a picture needs none: --screenshot FILE --seconds S; "
          "SDL_VIDEODRIVER=offscreen runs the window unseen)";
    return nullptr;
  }
  // From here on an early return cleans up through the destructor, which accepts a missing window
  // or renderer. The constructor is private, which rules out make_unique.
  std::unique_ptr<Video> v(new Video());
  v->aspect_ = o.aspect;

  int w = o.width, h = o.height;
  // One missing dimension is enough to replace both, so a width given without a height is ignored.
  if (w <= 0 || h <= 0) {
    // These values remain if neither query can fill the rectangle. The usable bounds come first
    // because they leave out system bars.
    SDL_Rect usable{0, 0, 1920, 1040};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const Vec2 fit = FitWindow({float(usable.w), float(usable.h)}, o.aspect);
    w = static_cast<int>(fit.x);
    h = static_cast<int>(fit.y);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | (o.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  v->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!v->window_) return fail("Cannot open the window");
  SDL_SetWindowMinimumSize(v->window_, 90, 160);

  if (!o.software) {
    Uint32 rf = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    v->renderer_ = SDL_CreateRenderer(v->window_, -1, rf);
  }
  // Serves two cases: software drawing was requested, or the accelerated renderer could not be
  // created.
  if (!v->renderer_) v->renderer_ = SDL_CreateRenderer(v->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!v->renderer_) return fail("Cannot create a renderer");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(v->renderer_, &info);
  // Read back from the renderer rather than copied from the options, since the fallback may have
  // picked software and vsync may not have been granted.
  v->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::string_view(info.name) == "software");
  v->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // SDL's default for untextured drawing ignores alpha; textures carry their own blend mode.
  SDL_SetRenderDrawBlendMode(v->renderer_, SDL_BLENDMODE_BLEND);
  return v;
}

Video::~Video() {
  // The renderer goes before the window it draws to.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // Shuts SDL down entirely only when no other subsystem, such as audio, is still running.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

Vec2 Video::windowPoints() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {float(w), float(h)};
}

Vec2 Video::outputPixels() const {
  int w = 0, h = 0;
  // The fallback is in points, which equal pixels only on a display without high-DPI scaling.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  return {float(w), float(h)};
}

Letterbox Video::letterbox() const {
  const Vec2 out = outputPixels();
  return Letterbox::Fit(aspect_, static_cast<int>(out.x), static_cast<int>(out.y));
}

namespace {

// Leaves `s` to its caller and frees only its own converted copy. A failed conversion gives a 0 by
// 0 picture.
Picture FromSurface(SDL_Surface* s) {
  Picture p;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
  if (!rgb) return p;
  p.width = rgb->w;
  p.height = rgb->h;
  p.rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    // Rows are found by pitch in bytes, as a surface may pad each row beyond width times 4.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
    // The format's top byte is unused and its content unspecified; masking it lets pixels be
    // compared with 0xRRGGBB values.
    for (int x = 0; x < p.width; ++x) p.rgb[static_cast<std::size_t>(y * p.width + x)] = row[x] & 0xFFFFFFu;
  }
  SDL_FreeSurface(rgb);
  return p;
}

}  // namespace

std::optional<Picture> Picture::LoadPng(const std::filesystem::path& file) {
  SDL_Surface* s = IMG_Load(file.string().c_str());
  if (!s) return std::nullopt;
  Picture p = FromSurface(s);
  SDL_FreeSurface(s);
  return p;
}

Picture Video::Read() const {
  const Vec2 out = outputPixels();
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(out.x), static_cast<int>(out.y), 32, SDL_PIXELFORMAT_RGB888);
  if (!s) return {};
  Picture p;
  // If the pixels cannot be read, `p` stays empty, which is how a caller recognises failure.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, s->pixels, s->pitch) == 0) p = FromSurface(s);
  SDL_FreeSurface(s);
  return p;
}

bool Video::SavePng(const std::filesystem::path& file, std::string* error) const {
  const Vec2 out = outputPixels();
  const int w = static_cast<int>(out.x), h = static_cast<int>(out.y);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) {
    if (error) *error = std::string("Cannot make the screenshot: ") + SDL_GetError();
    return false;
  }
  // The 24-bit format has no alpha, so the PNG is opaque whatever the renderer's alpha holds.
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
  if (!ok && error) *error = std::string("Cannot read the frame: ") + SDL_GetError();
  std::vector<std::uint8_t> png;
  if (ok) {
    SDL_RWops* stream = AppendingStream(png);
    // The final 1 makes SDL_image close the stream, so it is not freed here; `png` keeps the
    // bytes.
    ok = stream && IMG_SavePNG_RW(s, stream, 1) == 0;
    if (!ok && error) *error = std::string("Cannot encode the screenshot: ") + IMG_GetError();
  }
  SDL_FreeSurface(s);
  if (!ok) return false;
  std::error_code ec;
  // The error_code overload does not throw. Its result is not examined, so success or failure is
  // decided by ReplaceFile below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string why;
  if (ReplaceFile(file, png, why)) return true;
  if (error) *error = "Cannot write the screenshot: " + why;
  return false;
}

}  // namespace engine::sdl
