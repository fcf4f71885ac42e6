#pragma once
// What the game asks of the device: where persistent data lives, whether the screen may sleep,
// how large the screen is, and whether to end.
//
//   std::filesystem::path save = world.platform().persistentDataPath / "GAMEDATA";
#include <filesystem>

namespace engine {

/// $XDG_DATA_HOME/orvane, else ~/.local/share/orvane, else ./orvane-data.
std::filesystem::path DefaultDataDir();

/// The drawable area in pixels as the backend reports it; 0 x 0 when there is no screen
/// (headless), in which case the UI lays out at its reference resolution.
struct ScreenSize {
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(ScreenSize, ScreenSize) = default;
};

struct Platform {
  std::filesystem::path persistentDataPath = DefaultDataDir();
  bool screenNeverSleeps = false;
  ScreenSize screen{};
  /// Set by the game when the player chose to leave it (its quit question answered yes): the
  /// host ends the session after the frame, as when the window is closed.
  bool quitRequested = false;
};

}  // namespace engine
