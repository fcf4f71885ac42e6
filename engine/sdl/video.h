#pragma once
// The desktop window and its renderer: portrait, resizable, letterboxed, high-DPI aware.
//
//   std::string error;
//   auto video = engine::sdl::Video::Open({.title = "Orvane"}, &error);  // nullptr: see error
//   engine::Letterbox box = video->letterbox();  // where the game's screen sits this frame
//
// Without a size the window fits the display (engine::FitWindow). A hidden window with the
// software renderer works under SDL's offscreen video driver, where there is no display; a
// window to be seen fails to open there unless SDL_VIDEODRIVER asked for that driver.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/base/math.h"
#include "engine/render/letterbox.h"

namespace engine::sdl {

/// An RGB picture, 0xRRGGBB per pixel, rows top to bottom (screenshots, pixel probes).
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  /// Reads a PNG file; nullopt when it cannot.
  static std::optional<Picture> LoadPng(const std::filesystem::path& file);
};

struct VideoOptions {
  std::string title = "Orvane";
  Vec2 aspect{1080, 1920};
  int width = 0, height = 0;  // window size in points; 0: fit the display
  bool hidden = false;        // never shown (screenshots, tests)
  bool software = false;      // the software renderer
  bool highDpi = true;        // one output pixel per display pixel, not per point
  bool vsync = true;
};

class Video {
 public:
  static std::unique_ptr<Video> Open(const VideoOptions& options, std::string* error);
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  /// Whether presenting waits for the display's refresh.
  bool vsync() const { return vsync_; }
  bool software() const { return software_; }

  /// Window size in points (what mouse events use) and output size in pixels.
  Vec2 windowPoints() const;
  Vec2 outputPixels() const;
  /// Where the game's screen sits in the output now.
  Letterbox letterbox() const;

  /// Writes what has been drawn this frame (before presenting) as a PNG, replacing `file` whole
  /// (engine::ReplaceFile: every write checked, no partial file left); false and `error` set
  /// when it cannot.
  bool SavePng(const std::filesystem::path& file, std::string* error) const;
  /// What has been drawn this frame (before presenting).
  Picture Read() const;

 private:
  Video() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Vec2 aspect_{1080, 1920};
  bool vsync_ = false;
  bool software_ = false;
};

}  // namespace engine::sdl
