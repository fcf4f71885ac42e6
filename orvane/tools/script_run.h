#pragma once
// Scripted runs: a parsed script played against a World, one frame at a time.
//
//   ScriptRun run(world, script, ScriptActions::Default(), std::cout);
//   while (!run.finished()) {
//     world.Frame(frameSeconds);  // the caller's clock: fixed headless, measured in a window
//     run.Update();
//   }
//   return run.exitCode();
//
// Update() runs every line that is due after the frame just played: a line at time T runs at
// the first frame end at or after T (so never before the first frame, which lets the scene's
// start hooks run). A line that acts on the game through its input (a touch, a click, a key, a
// host reply) finishes only once the next frame has delivered it, so the line after it sees
// its effect. A wait finishes when its condition holds. A "+S" line is due S seconds after the
// line above finished (the first line: after the time at which the run was made).
//
// A script's seconds are the frames' own (ScriptTime): game seconds while the time scale is 1,
// and going on while the game is paused (time scale 0) or slowed, so that a script can wait
// under the pause panel and every frame of a recorded pause has its own time.
//
// The action table is open: a front end adds or replaces actions (a real screenshot) with Add()
// before parsing. A line may also set the times of the frames to come (a recording's "frames"
// line): the caller asks TakeFrameTime() before each frame.
#include <any>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvane/tools/script.h"

namespace engine {
class World;
}

namespace Orvane {

class RunWatch;

/// How one run of a line's step went.
struct StepResult {
  enum class Kind { Done, Pending, Failed, Quit };
  Kind kind = Kind::Done;
  std::string expected, found;  // for Failed

  static StepResult Done() { return {}; }
  static StepResult Pending() { return {Kind::Pending, {}, {}}; }
  static StepResult Quit() { return {Kind::Quit, {}, {}}; }
  static StepResult Failed(std::string expected, std::string found) {
    return {Kind::Failed, std::move(expected), std::move(found)};
  }
};

/// What a step sees of the run.
struct ScriptContext {
  engine::World& world;
  const ScriptLine& line;
  double startedAt;  // ScriptTime at which the line started
  int calls;         // how often the step ran before for this line (0 the first time)
  std::any& state;   // the step's own state for this line, empty at its first run
  RunWatch& watch;   // to report an event of the step's own
  std::deque<float>& frameTimes;  // times of the frames to come, for a replay (ScriptRun::TakeFrameTime)
  double now() const;
};

using ScriptStep = std::function<StepResult(ScriptContext&)>;

/// The clock of scripts and recordings: the seconds of every frame `world` has run, whatever
/// its time scale (engine::Time::unscaledTime).
double ScriptTime(const engine::World& world);

class ScriptActions {
 public:
  /// Every built-in action: down, up, down-at, click (scrolling its target into view first),
  /// tap (a click the widget may refuse), scroll-to, double-tap, drag, type, reply, key, expect-active,
  /// expect-inactive, expect-text, expect-profile, wait-active, wait-inactive, screenshot, quit.
  static ScriptActions Default();

  /// Adds an action, or replaces the one of that name.
  void Add(const std::string& name, ScriptActionSyntax syntax, ScriptStep step);
  const ScriptSyntax& syntax() const { return syntax_; }
  const ScriptStep* Find(const std::string& name) const;

 private:
  ScriptSyntax syntax_;
  std::map<std::string, ScriptStep> steps_;
};

struct ScriptFailure {
  int line = 0;
  std::string source;  // the line as written
  std::string expected, found;
};

class ScriptRun {
 public:
  /// Events and the result line go to `events` as JSON lines.
  ScriptRun(engine::World& world, Script script, const ScriptActions& actions, std::ostream& events);
  ~ScriptRun();

  /// Reports the frame's events and runs the lines now due. Call after every frame.
  void Update();
  /// Every line finished, or one failed, or a quit line ran.
  bool finished() const { return finished_; }
  /// 0 when every line held (or a quit came first), 1 when a line failed.
  int exitCode() const { return failure_ ? 1 : 0; }
  /// The time the next frame must take, when a line gave one (a recording's "frames" line);
  /// nullopt lets the caller's clock decide.
  std::optional<float> TakeFrameTime();
  const std::optional<ScriptFailure>& failure() const { return failure_; }

 private:
  void Finish();

  engine::World& world_;
  Script script_;
  const ScriptActions& actions_;
  std::unique_ptr<RunWatch> watch_;
  std::size_t next_ = 0;      // the line running or due next
  bool started_ = false;      // the line `next_` has started
  double startedAt_ = 0;
  int calls_ = 0;
  std::any state_;
  std::deque<float> frameTimes_;
  double lastFinish_ = 0;     // game time the line above finished (the first line: the run's start)
  bool finished_ = false;
  std::optional<ScriptFailure> failure_;
};

struct ScriptCommandOptions {
  std::filesystem::path script;
  std::vector<std::filesystem::path> assetRoots;
  std::filesystem::path dataDir;
  std::string scene = "Scenes/Main";
  float frameSeconds = 1.0f / 60.0f;
  /// Runs on the new World before its scene loads (platform settings and the like).
  std::function<void(engine::World&)> configure;
};

/// Reads and parses a script file; nullopt after reporting on `err` (the file and line, and the
/// reason) when it cannot be read (anything but a regular file, a named pipe say, is not read)
/// or is malformed.
std::optional<Script> ReadScriptFile(const std::filesystem::path& file, const ScriptActions& actions,
                                     std::ostream& err);

/// The command: parses the script (a malformed one is reported on `err` with its line and
/// reason and nothing runs: 2), loads the scene (1 when it cannot), plays the script with
/// events on `out`; 0 when every line held, 1 with the failing line on `err`.
int RunScriptCommand(const ScriptCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace Orvane
