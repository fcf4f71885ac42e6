#pragma once
// `orvane simulate`: plays one level headless through the real input path and reports the
// outcome. The "run" policy never touches; the "bot" policy is the reference player: it stops
// inside a safe zone before each attack, moves on after it, and closes the first-level guide.
#include <filesystem>
#include <iosfwd>
#include <memory>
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
};

/// The "bot" policy, one decision per frame: it holds while the boss threatens and the
/// character stands in a safe zone, lifts otherwise, and touches once to close the guide. It
/// keeps its reference to the character and looks it up again only once it is gone.
class ReferencePlayer {
 public:
  /// Watches the boss on the event bus from now on.
  explicit ReferencePlayer(engine::World& world);
  ~ReferencePlayer();
  ReferencePlayer(const ReferencePlayer&) = delete;
  ReferencePlayer& operator=(const ReferencePlayer&) = delete;

  /// Touches or lifts for the coming frame.
  void Act();
  /// Lifts a finger still down.
  void Release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The scene the simulation plays in: the play field with its layers, input and effects.
inline constexpr const char* kPlayFieldScene = "Scenes/Game";

/// Plays the level in `world`, whose scene holds the play field (game types registered).
/// Sets the profile's current level (unlocking it, as for a player who reached it), prepares
/// and starts the run as the main screen does,
/// then steps frames until the character wins, dies or time runs out.
SimulateResult Simulate(engine::World& world, const SimulateOptions& options);

std::string FormatResult(const SimulateOptions& options, const SimulateResult& r, bool json);

/// The command: a World over `assetRoots` and `dataDir`, the play-field scene, one simulation,
/// one line on `out`. Returns 0 whatever the outcome; 1 when the scene cannot be loaded.
int RunSimulateCommand(const SimulateOptions& options, const std::vector<std::filesystem::path>& assetRoots,
                       const std::filesystem::path& dataDir, bool json, std::ostream& out, std::ostream& err);

/// What the main screen does: prepare a run of the current level, then press start.
void PrepareRun();
void StartRun();

}  // namespace Orvane
