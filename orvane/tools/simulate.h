#pragma once
// `orvane simulate`: plays one level headless through the real input path and reports the
// outcome. The "run" policy never touches; the "bot" policy is the reference player: it stops
// inside a safe zone before each attack, moves on after it, and closes the first-level guide.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace Orvane {

struct SimulateOptions {
  int level = 1;
  std::string policy = "bot";  // "bot" or "run"
  double maxSeconds = 600;     // game seconds before the run counts as a timeout
  float frameSeconds = 1.0f / 60.0f;
};

struct SimulateResult {
  std::string result;  // "win", "dead" or "timeout"
  int gold = 0;
  int deaths = 0;
  double seconds = 0;  // game seconds from the start of the run to the outcome
  int attacks = 0;     // attacks that began during the run
  /// The smallest time, in game seconds, between the character reaching a safe zone and an
  /// attack beginning there; none when no attack found it safe.
  std::optional<double> minMargin = std::nullopt;
};

/// The scene the simulation plays in: the play field with its layers, input and effects.
inline constexpr const char* kPlayFieldScene = "Scenes/Game";

/// Plays the level in `world`, whose scene holds the play field (game types registered).
/// Sets the profile's current level (unlocking it, as for a player who reached it), prepares
/// and starts the run as the main screen does,
/// then steps frames until the character wins, dies or time runs out.
SimulateResult Simulate(engine::World& world, const SimulateOptions& options);

std::string FormatResult(const SimulateOptions& options, const SimulateResult& r, bool json);

/// One simulation in a World of its own over `assetRoots` and `dataDir`, on the play-field
/// scene; nothing (and the reason in `error`) when the scene cannot be loaded.
std::optional<SimulateResult> SimulateLevel(const SimulateOptions& options,
                                            const std::vector<std::filesystem::path>& assetRoots,
                                            const std::filesystem::path& dataDir, std::string* error);

/// The command: SimulateLevel, one line on `out`. Returns 0 whatever the outcome; 1 when the
/// scene cannot be loaded.
int RunSimulateCommand(const SimulateOptions& options, const std::vector<std::filesystem::path>& assetRoots,
                       const std::filesystem::path& dataDir, bool json, std::ostream& out, std::ostream& err);

/// What the main screen does: prepare a run of the current level, then press start.
void PrepareRun();
void StartRun();

}  // namespace Orvane
