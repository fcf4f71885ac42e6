#pragma once
// What the game asks of the device: where persistent data lives, whether the screen may sleep,
// how large the screen is; and what it tells the device: that the data folder changed, and
// that the game is to end.
//
//   std::filesystem::path save = world.platform().persistentDataPath / "GAMEDATA";
//   ...write a file there...; world.platform().DataWritten();
#include <filesystem>
#include <functional>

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
  /// The data folder is a tool's throw-away one (a simulation's, a level check's, a random
  /// player's), removed when the tool ends: files replaced there are not flushed to the disk,
  /// for nothing of them has to outlive a crash. A player's data folder never is.
  bool scratchData = false;
  bool screenNeverSleeps = false;
  ScreenSize screen{};
  /// The host's, called by DataWritten (may be empty): where the data folder lives in memory (a
  /// browser page's), it copies the folder to lasting storage.
  std::function<void()> onDataWritten;

  /// A file under persistentDataPath was written, replaced or moved.
  void DataWritten() const {
    if (onDataWritten) onDataWritten();
  }
  /// Set by the game when the player chose to leave it (its quit question answered yes): the
  /// host ends the session after the frame, as when the window is closed.
  bool quitRequested = false;
};

}  // namespace engine
