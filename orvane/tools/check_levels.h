#pragma once
// `orvane check-levels`: checks every level asset against the configuration invariants, then
// plays it headless through `simulate` with the reference player (and with the "run" policy, as
// a measure of how much the level asks of a player), and reports per level.
//
//   level  length  cues  shelters  gold   result   margin  seconds  run (deaths)  choices  teaches
//       8   165.1     4         5  6/6    win      1.44 s     52.8  dead (1)            1  two-shelters
//
// A level passes when its asset keeps every invariant and the reference player wins it,
// collecting every gold item placed. Every failure names the level, the barrier (or gold item)
// index in the asset and the rule:
//
//   missing-level            no asset for the level
//   malformed-level          the asset cannot be read
//   unknown-id               a barrier's id names no loadable template
//   not-a-barrier            a barrier's id is the gold item's or the end marker's template
//                            (they come from goldPosXList and endPositionX)
//   speed-without-BarrierBySpeed  a speed entry's template root has no BarrierBySpeed
//   speed-out-of-range       a speed entry's changeSpeed is outside 0 to 2
//   end-not-positive         endPositionX is 0 or less
//   end-before-last-barrier  endPositionX does not lie beyond this barrier
//   gold-outside-track       a gold item is not between 0 and endPositionX
//   shelters-overlap         this barrier's safe zone ("Enter" to "Out") overlaps an earlier one's
//   not-winnable             the reference player does not win
//   gold-missed              the reference player won without some of the gold
//
// A played level also says what it has that no level before it has (`teaches`, in the order of
// kFeatures) and the choices it gives. A choice is two ways of meeting the same attack, each
// played to a win: the reference player stops in the first shelter it reaches after the cue,
// and plays again running through that one to stop in the next (the far line).
//
//   shelter              a boss cue and a shelter to hide in          gold   gold on the track
//   short-shelter        a shelter a runner stays safe in for under kShortWindow seconds
//   narrow-shelter       ... for under kNarrowWindow: safe only if stopped exactly
//   slow-zone, fast-zone a speed zone that slows (changeSpeed below 1) or speeds (above 1)
//   moving-cue           a cue that sets off towards the character (BarrierByMove)
//   dormant-cue          a cue whose entry has isATK false: it calls no boss
//   flyers               a barrier that takes off at the attack (BarrierByFly)
//   two-shelters         choice: two shelters answer one cue, no coin between them
//   gold-past-shelter    choice: as two-shelters, with a coin between them: taken before the
//                        attack only on the far line
//   dormant-before-live  choice: a dormant cue, and the next cue along the track a live one in
//                        view with it (kInView): only the glow says which calls the boss
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvane/tools/simulate.h"

namespace engine {
class Resources;
struct Template;
}  // namespace engine

namespace Orvane {

struct LevelConfig;

struct LevelProblem {
  enum class Where { Level, Barrier, Gold };
  Where where = Where::Level;
  int index = -1;  // into barrierList (Barrier) or goldPosXList (Gold); -1 for the level
  std::string rule;
  std::string detail;
};

/// What the checker needs to know of one barrier template, read from the template itself.
struct BarrierTemplateFacts {
  bool loaded = false;
  std::string error;       // why a template that exists did not load
  bool speed = false;      // the root carries BarrierBySpeed
  bool goldOrEnd = false;  // the root carries BarrierByGold or BarrierByEnd: not a barrier of the list
  bool bossShow = false;   // the root has a direct child "BossShow"
  bool moving = false;     // the root carries BarrierByMove: it sets off towards the character
  bool flying = false;     // the root carries BarrierByFly
  /// From the near edge of the first "Enter" or "Out" zone to the far edge of the last, in the
  /// template's own x; none when the template has neither.
  std::optional<std::pair<float, float>> shelter;
};

/// Barrier templates by id, each read once from the resource store.
class BarrierTemplates {
 public:
  explicit BarrierTemplates(engine::Resources& resources) : resources_(resources) {}
  engine::Resources& resources() { return resources_; }
  const BarrierTemplateFacts& Facts(int id);

 private:
  engine::Resources& resources_;
  std::map<int, BarrierTemplateFacts> facts_;
};

/// The static facts of one level asset.
struct LevelFacts {
  float length = 0;  // endPositionX
  int barriers = 0;
  int cues = 0;      // entries whose template's "BossShow" zone is active
  int shelters = 0;
  int goldPlaced = 0;
};

/// The configuration invariants of one level (rules above, all but the two play rules).
std::vector<LevelProblem> LintLevel(const LevelConfig& config, BarrierTemplates& templates, LevelFacts* facts);

/// The things a level can have, in the order `teaches` lists them (see the top of this file).
inline constexpr const char* kFeatures[] = {
    "shelter",     "gold",           "short-shelter", "slow-zone",         "fast-zone",           "moving-cue",
    "dormant-cue", "narrow-shelter", "two-shelters",  "gold-past-shelter", "dormant-before-live", "flyers"};
inline constexpr double kShortWindow = 0.8;   // seconds
inline constexpr double kNarrowWindow = 0.5;  // seconds
inline constexpr float kInView = 8;  // track units: the screen shows about this much ahead of the character

/// One way of meeting an attack: the shelter (a barrier index), the seconds a runner stays safe
/// in it and the seconds between reaching its safety and the attack.
struct ShelterLine {
  int barrier = -1;
  double window = 0;
  double margin = 0;
};

struct LevelChoice {
  std::string kind = {};  // "two-shelters", "gold-past-shelter" or "dormant-before-live"
  int cue = 0;            // the boss's visit the shelters answer, 1 for the first; 0 for cues
  ShelterLine near = {}, far = {};  // the reference player's shelter and the far line's
  int gold = -1;          // gold-past-shelter: the coin between them
  int dormant = -1, live = -1;  // dormant-before-live: the two cues' barrier indices
};

struct LevelReport {
  int level = 0;
  LevelFacts facts;
  std::vector<LevelProblem> problems;
  std::optional<SimulateResult> bot, run;  // none when the level was not played
  std::vector<std::string> features;       // what the level has, in kFeatures order (played levels)
  std::vector<std::string> teaches;        // the features no lower level has
  std::vector<LevelChoice> choices;
  bool passed() const { return problems.empty(); }
};

struct CheckLevelsOptions {
  std::vector<int> levels = {};  // empty: every level, 1 to GameConst::MaxLevelNum
  bool play = true;  // false: the invariants only
  /// Work out what each level teaches, which takes the levels below the lowest one asked for
  /// too (checked and played, not reported).
  bool teaches = true;
};

/// Checks and plays the levels over `assetRoots`, each simulation on a fresh profile kept in
/// memory, in a World whose data folder is `dataDir` (a throw-away one: only the simulated
/// host's analytics go there). Empty when the play field cannot be loaded (`error` says
/// why).
std::vector<LevelReport> CheckLevels(const CheckLevelsOptions& options,
                                     const std::vector<std::filesystem::path>& assetRoots,
                                     const std::filesystem::path& dataDir, std::string* error);

/// One line per level (JSON: one object per line), the problems, then a summary line.
void WriteReports(const std::vector<LevelReport>& reports, double seconds, bool json, std::ostream& out);

/// The command: 0 when every level passes, 1 otherwise (or when nothing could be played).
int RunCheckLevelsCommand(const CheckLevelsOptions& options, const std::vector<std::filesystem::path>& assetRoots,
                          const std::filesystem::path& dataDir, bool json, std::ostream& out, std::ostream& err);

}  // namespace Orvane
