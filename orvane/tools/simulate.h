#pragma once
// `orvane simulate`: plays one level headless the way a player does and reports the outcome:
// the start scene comes up, the main screen's start button is pressed, and the run is played
// through the game's touch input, all on the real pointer path. The "run" policy never touches;
// the "bot" policy is the reference player: it stops inside a safe zone before each attack,
// moves on after it, and closes the first-level guide. Told to, it runs through the first safe
// zone after one of the boss's cues and stops in the next: the far line of a choice.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class World;
struct WorldOptions;
}  // namespace engine

namespace Orvane {

struct SimulateOptions {
  int level = 1;
  std::string policy = "bot";  // "bot" or "run"
  double maxSeconds = 600;     // game seconds before the run counts as a timeout
  float frameSeconds = 1.0f / 60.0f;
  /// The reference player runs through the safe zone it stands in or first reaches after the
  /// boss's K-th cue of the run (1 for the first) and stops in the next one; 0: it never does.
  int passShelterAtCue = 0;
  /// SimulateLevel plays on a new player's profile kept in memory (StartingProfile): the data
  /// folder's profile is neither read nor written (a level check's many plays).
  bool profileInMemory = false;
};

/// A stretch of the run in which the character was safe, in track distance (how far the track
/// had moved, 0 at the start).
struct SafeStretch {
  double from = 0;  // where it became safe
  double to = 0;    // where it became unsafe again (the end of the run when it stayed safe)
  bool left = false;  // it did become unsafe again
  /// Game seconds the track moved while the character was safe: the time a player running
  /// through has to stop in it.
  double movingSeconds = 0;
};

/// An attack as the character met it.
struct AttackSeen {
  double at = 0;     // track distance when it began
  int stretch = -1;  // the safe stretch the character stood in, -1 when it was not safe
  double margin = 0;  // game seconds from reaching that safety to the attack (0 when not safe)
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
  std::vector<double> cues = {};  // track distance at each of the boss's cues, in order
  std::vector<SafeStretch> stretches = {};
  std::vector<AttackSeen> attacksSeen = {};  // in the order they began
  /// Why the level could not be played (no main screen, a start button that cannot be pressed
  /// or starts no run); empty when it was.
  std::string problem = {};
};

/// The scene the simulation plays in: the start scene, with the main screen over the play field.
inline constexpr const char* kStartScene = "Scenes/Main";

/// The "bot" policy, and what a run is watched for whatever the policy: the boss's threats and
/// attacks on the event bus, and the character's safety. Act() makes one frame's decision: hold
/// while the boss threatens and the character stands in a safe zone, lift otherwise, touch once
/// to close the guide. It keeps its references (the character, the last free place to touch)
/// and looks one up again only once it is gone.
class ReferencePlayer {
 public:
  /// Watches the bus from now on. With `passShelterAtCue` K > 0 it runs through the safe zone it
  /// stands in or first reaches after the K-th cue, and holds in the next.
  explicit ReferencePlayer(engine::World& world, int passShelterAtCue = 0);
  ~ReferencePlayer();
  ReferencePlayer(const ReferencePlayer&) = delete;
  ReferencePlayer& operator=(const ReferencePlayer&) = delete;

  /// Touches or lifts for the coming frame.
  void Act();
  /// Lifts a finger still down.
  void Release();
  int attacksBegun() const;
  int cuesShown() const;
  bool CharacterSafe();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The main screen's start button once a player could press it (CheckClick holds); otherwise
/// null, and why in `problem`.
engine::SceneObject* PressableStartButton(engine::World& world, std::string& problem);

/// Brings a run of level N under way in `world`, which has just loaded the start scene, as a
/// player does: the level becomes the profile's current one (unlocked, as for a player who
/// reached it), so the main screen prepares it; once its start button can be pressed it is
/// clicked and the press lands. `begin` receives the game time the press was made at. False,
/// with the reason in `problem`, when the level cannot be started or played.
bool StartLevel(engine::World& world, const SimulateOptions& options, double& begin, std::string& problem);

/// Plays the level in `world`, which has just loaded the start scene (game types registered,
/// no frame run yet): StartLevel, then frames are stepped until the character wins, dies or
/// time runs out.
SimulateResult Simulate(engine::World& world, const SimulateOptions& options);

std::string FormatResult(const SimulateOptions& options, const SimulateResult& r, bool json);

/// One simulation in a World of its own made from `world` (its asset roots, or a Content it
/// shares, which has the game's types registered: MakeGameContent; its data folder), on the
/// start scene; nothing (and the reason in `error`) when the scene cannot be loaded or the
/// level cannot be started.
std::optional<SimulateResult> SimulateLevel(const SimulateOptions& options, engine::WorldOptions world,
                                            std::string* error);
/// The same over `assetRoots` and `dataDir`.
std::optional<SimulateResult> SimulateLevel(const SimulateOptions& options,
                                            const std::vector<std::filesystem::path>& assetRoots,
                                            const std::filesystem::path& dataDir, std::string* error);

/// The command: SimulateLevel, one line on `out`. Returns 0 whatever the outcome; 1 when the
/// scene cannot be loaded or the level cannot be started (the reason on `err`).
int RunSimulateCommand(const SimulateOptions& options, engine::WorldOptions world, bool json, std::ostream& out,
                       std::ostream& err);

}  // namespace Orvane
