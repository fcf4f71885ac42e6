/*
 * Plays a parsed script against a World. After each frame, Update works through the lines in
 * order, calling the current line's step again on later frames for as long as it answers Pending,
 * until the script ends, a line fails or a quit stops it. The start time, call count and scratch
 * state of the current line live in the run and reach the step through a ScriptContext.
 * RunScriptCommand parses before it builds the World, then alternates frames and updates until the
 * run has finished.
 */
#include "orvane/tools/script_run.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/platform/files.h"
#include "engine/scene/world.h"
#include "orvane/register.h"
#include "orvane/sdk/host_pacing.h"
#include "orvane/tools/run_watch.h"

namespace Orvane {

double ScriptTime(const engine::World& world) { return world.time().unscaledTime; }

double ScriptContext::now() const { return ScriptTime(world); }

// Syntax and step are replaced together under one name, so the parser accepts exactly the actions
// that Find can return.
void ScriptActions::Add(const std::string& name, ScriptActionSyntax syntax, ScriptStep step) {
  syntax_[name] = std::move(syntax);
  steps_[name] = std::move(step);
}

const ScriptStep* ScriptActions::Find(const std::string& name) const {
  auto it = steps_.find(name);
  return it == steps_.end() ? nullptr : &it->second;
}

// The run keeps references to `world` and `actions`, so both must outlive it.
ScriptRun::ScriptRun(engine::World& world, Script script, const ScriptActions& actions, std::ostream& events)
    : world_(world),
      script_(std::move(script)),
      actions_(actions),
      watch_(std::make_unique<RunWatch>(world, events)),
      lastFinish_(ScriptTime(world)) {}

// Defined here because the header only forward-declares RunWatch, and unique_ptr needs the
// complete type to delete it.
ScriptRun::~ScriptRun() = default;

void ScriptRun::Update() {
  if (finished_) return;
  watch_->Poll();
  // The game asked to end (its quit question answered yes): the session is over, so a line
  // still to run, or still waiting, cannot hold any more.
  const auto quitBefore = [&](const ScriptLine& line) {
    failure_ = ScriptFailure{line.number, line.source, "the game still running", "the game quit"};
    Finish();
  };
  // One update can finish several lines: a Done moves straight on to the next line in the same
  // frame, while a Pending or a line not yet due ends the update.
  while (next_ < script_.lines.size()) {
    const ScriptLine& line = script_.lines[next_];
    const double now = ScriptTime(world_);
    const bool quit = world_.platform().quitRequested;
    if (!started_ && quit) {
      if (line.action == "quit") return Finish();  // ends where the game did (a recording's last line)
      return quitBefore(line);
    }
    if (!started_) {
      const double due = line.relative ? lastFinish_ + line.time : line.time;
      // The slack keeps a frame time that rounding left a hair under the due time from delaying
      // the line by a whole frame.
      if (now + 1e-9 < due) return;
      started_ = true;
      startedAt_ = now;
      calls_ = 0;
      // Steps such as Click create their state only when it is empty, and any_cast throws on
      // another step's leftover type.
      state_.reset();
    }
    const ScriptStep* step = actions_.Find(line.action);
    ScriptContext context{world_, line, startedAt_, calls_, state_, *watch_, frameTimes_};
    const StepResult r = step ? (*step)(context) : StepResult::Failed("a known action", line.action);
    ++calls_;
    switch (r.kind) {
      case StepResult::Kind::Pending:
        // A line already started still gets this call after a quit, so a click that caused the
        // quit can finish; only one that is still Pending fails.
        if (quit) quitBefore(line);
        return;
      case StepResult::Kind::Failed:
        failure_ = ScriptFailure{line.number, line.source, r.expected, r.found};
        Finish();
        return;
      case StepResult::Kind::Quit: Finish(); return;
      case StepResult::Kind::Done:
        // This is the frame's time, not the due time: at 60 frames a second a line due at 0.51
        // finishes at about 0.517, and a following "+1" is due at about 1.517.
        lastFinish_ = now;
        ++next_;
        started_ = false;
        break;
    }
  }
  // Reached when no line is left, so a script needs no quit line to pass, and an empty one passes
  // at the first update.
  Finish();
}

std::optional<float> ScriptRun::TakeFrameTime() {
  if (frameTimes_.empty()) return std::nullopt;
  const float t = frameTimes_.front();
  frameTimes_.pop_front();
  return t;
}

// Reads `failure_` to choose the result, so a failing caller sets it first.
void ScriptRun::Finish() {
  finished_ = true;
  if (failure_)
    watch_->Write(
        "result",
        {{"result", "fail"}, {"line", failure_->line}, {"expected", failure_->expected}, {"found", failure_->found}});
  else
    watch_->Write("result", {{"result", "pass"}});
}

std::optional<Script> ReadScriptFile(const std::filesystem::path& path, const ScriptActions& actions,
                                     std::ostream& err) {
  const std::string file = path.string();
  std::string error;
  const std::optional<std::string> text = engine::ReadRegularFile(path, engine::Links::Follow, error);
  if (!text) {
    err << file << ": the script cannot be read: " << error << '\n';
    return std::nullopt;
  }
  std::variant<Script, ScriptError> parsed = ParseScript(*text, actions.syntax());
  if (const ScriptError* e = std::get_if<ScriptError>(&parsed)) {
    err << file << ":" << e->line << ": " << e->reason << '\n';
    return std::nullopt;
  }
  return std::get<Script>(std::move(parsed));
}

int RunScriptCommand(const ScriptCommandOptions& options, std::ostream& out, std::ostream& err) {
  const std::string file = options.script.string();
  const ScriptActions actions = ScriptActions::Default();
  std::optional<Script> script = ReadScriptFile(options.script, actions, err);
  if (!script) return 2;

  engine::WorldOptions wo;
  wo.assetRoots = options.assetRoots;
  if (!options.dataDir.empty()) wo.dataDir = options.dataDir;
  engine::World world(wo);
  RegisterTypes(world.types());
  if (options.configure) options.configure(world);
  if (!world.LoadScene(options.scene)) {
    err << file << ": the scene " << options.scene << " is missing or malformed under the asset roots\n";
    return 1;
  }
  ScriptRun run(world, std::move(*script), actions, out);
  HostPacing pacing;  // a Java host answers on the wall clock
  while (!run.finished()) {
    const float frame = run.TakeFrameTime().value_or(options.frameSeconds);
    pacing.Hold(world, frame);
    world.Frame(frame);
    run.Update();
  }
  if (const std::optional<ScriptFailure>& f = run.failure())
    err << file << ":" << f->line << ": " << f->source << "\n  expected: " << f->expected
        << "\n  found:    " << f->found << '\n';
  return run.exitCode();
}

}  // namespace Orvane
