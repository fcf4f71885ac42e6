#pragma once
// What the game asks of the device: where persistent data lives and whether the screen may sleep.
#include <filesystem>

namespace engine {

/// $XDG_DATA_HOME/orvane, else ~/.local/share/orvane, else ./orvane-data.
std::filesystem::path DefaultDataDir();

struct Platform {
  std::filesystem::path persistentDataPath = DefaultDataDir();
  bool screenNeverSleeps = false;
};

}  // namespace engine
