// The game's executable: plays in a window, runs headless, and offers tools for players and
// support as subcommands. Built twice (app/CMakeLists.txt): orvane, without the desktop front
// end, hands a window run over to orvane-window, which has it (ORVANE_WINDOW).
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/host_session.h"
#include "app/window_run.h"
#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/platform/files.h"
#include "engine/scene/world.h"
#include "orvane/register.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/tools/check_levels.h"
#include "orvane/tools/monkey.h"
#include "orvane/tools/profile_command.h"
#include "orvane/tools/recording.h"
#include "orvane/tools/scratch_data_dir.h"
#include "orvane/tools/script.h"
#include "orvane/tools/script_run.h"
#include "orvane/tools/simulate.h"

namespace {

constexpr const char* kStartScene = "Scenes/Main";
// The scenes --scene starts, by name: the game, and the level designers' test entry.
const std::map<std::string, std::string> kScenes = {{"main", kStartScene}, {"leveltest", "Scenes/LevelTest"}};
constexpr float kHeadlessFrame = 1.0f / 60.0f;

struct CommonOptions {
  std::vector<std::string> assets;
  std::string dataDir;
};

/// The running executable, also when it was started through PATH or a link (argv[0] then names
/// it relative to nothing, or names the link): the folder it is in holds the engine's Java
/// classes and, at or above it, the default assets.
std::filesystem::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(argv0) : self;
}

engine::WorldOptions MakeWorldOptions(const CommonOptions& o, const std::filesystem::path& executable) {
  engine::WorldOptions w;
  for (const auto& a : o.assets) w.assetRoots.emplace_back(a);
  if (w.assetRoots.empty()) w.assetRoots = engine::Resources::DefaultRoots(executable);
  if (!o.dataDir.empty()) w.dataDir = o.dataDir;
  return w;
}

int RunHeadless(const CommonOptions& common, const HostSession& host, const std::filesystem::path& executable,
                double seconds, const std::string& scene) {
  engine::World world(MakeWorldOptions(common, executable));
  Orvane::RegisterTypes(world.types());
  host.Attach(world);
  if (!world.LoadScene(scene)) return 1;
  world.RunFor(seconds, kHeadlessFrame);
  std::printf("ran %.2f game seconds in %llu frames\n", world.time().time,
              static_cast<unsigned long long>(world.time().frameCount));
  return 0;
}

#ifndef ORVANE_WINDOW
// Replaces this process with orvane-window beside this executable, on the same command line;
// returns (the exit code) only when that cannot be done.
int HandOverToWindow(char** argv) {
  const std::filesystem::path window = ExecutablePath(argv[0]).parent_path() / "orvane-window";
  ::execv(window.c_str(), argv);
  std::fprintf(stderr, "orvane: cannot start the window (%s): %s\n", window.c_str(), std::strerror(errno));
  return 1;
}
#endif

// "540x960" -> 540, 960; false for anything else.
bool ParseSize(const std::string& s, int* width, int* height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w <= 0 || h <= 0)
    return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

// What every command shares: the asset roots and data folder given at the top level, the
// executable, and a throw-away data folder made for the command that needs one (removed when
// the command ends, also through an error).
struct Context {
  CommonOptions common;
  std::filesystem::path executable;
  std::unique_ptr<Orvane::ScratchDataDir> scratch;

  engine::WorldOptions WorldOptions() const { return MakeWorldOptions(common, executable); }
  /// `dataDir`, or a fresh throw-away folder when it is empty; nothing (and why, on stderr) when
  /// none can be made. A simulation or a script sets the current level, which must not change a
  /// player's real progress.
  std::optional<std::filesystem::path> DataDirOrScratch(std::filesystem::path dataDir, const char* command) {
    if (!dataDir.empty()) return dataDir;
    std::string error;
    if (!(scratch = Orvane::ScratchDataDir::Create(error))) {
      std::cerr << command << ": " << error << '\n';
      return std::nullopt;
    }
    return scratch->path();
  }
};

struct ProfileCommand {
  CLI::App* app = nullptr;
  std::string dataDir;

  void Add(CLI::App& parent) {
    app = parent.add_subcommand("profile", "Print the player's profile (made when there is none)");
    app->add_option("--data-dir", dataDir, "Folder for the player's saved data");
  }
  int Run(const Context& c) const {
    return Orvane::RunProfileCommand(dataDir.empty() ? c.common.dataDir : dataDir, std::cout, std::cerr);
  }
};

struct SimulateCommand {
  CLI::App* app = nullptr;
  Orvane::SimulateOptions sim;
  std::vector<std::string> assets;
  std::string dataDir;
  bool json = false;

  void Add(CLI::App& parent, const CLI::Range& runSeconds) {
    app = parent.add_subcommand("simulate", "Play one level headless; print win, dead or timeout");
    app->add_option("--level", sim.level, "Level to play")->required()->check(CLI::Range(1, INT_MAX));
    app->add_option("--policy", sim.policy, "bot: the reference player; run: never touches")
        ->required()
        ->check(CLI::IsMember({"bot", "run"}));
    app->add_option("--assets", assets, "Asset root (repeatable; earlier roots win)")->check(CLI::ExistingDirectory);
    app->add_option("--data-dir", dataDir, "Profile folder to use (default: a throw-away one)");
    app->add_flag("--json", json, "Print the result as one JSON object");
    app->add_option("--max-seconds", sim.maxSeconds, "Game seconds before the run counts as a timeout")
        ->capture_default_str()
        ->check(CLI::PositiveNumber & runSeconds);
    app->add_option("--pass-shelter", sim.passShelterAtCue,
                    "bot: run through the first shelter after the boss's K-th cue, stop in the next")
        ->check(CLI::PositiveNumber);
  }
  int Run(Context& c) {
    for (const auto& a : assets) c.common.assets.push_back(a);
    engine::WorldOptions wo = c.WorldOptions();
    const auto folder = c.DataDirOrScratch(!dataDir.empty() ? dataDir : c.common.dataDir, "simulate");
    if (!folder) return 1;
    wo.dataDir = *folder;
    wo.scratchData = c.scratch != nullptr;  // a folder the player named keeps every flush
    return Orvane::RunSimulateCommand(sim, std::move(wo), json, std::cout, std::cerr);
  }
};

struct CheckLevelsCommand {
  CLI::App* app = nullptr;
  Orvane::CheckLevelsOptions check;
  std::vector<std::string> assets;
  bool json = false, noPlay = false;

  void Add(CLI::App& parent) {
    app =
        parent.add_subcommand("check-levels", "Check every level's invariants, then play it with the reference player");
    app->add_option("--assets", assets, "Asset root (repeatable; earlier roots win)")->check(CLI::ExistingDirectory);
    app->add_option("--level", check.levels, "Level to check (repeatable; default: every level)")
        ->check(CLI::Range(1, INT_MAX));
    app->add_flag("--no-play", noPlay, "Check the invariants only");
    app->add_flag("--json", json, "One JSON object per level, then a summary");
  }
  int Run(Context& c) {
    for (const auto& a : assets) c.common.assets.push_back(a);
    const engine::WorldOptions wo = c.WorldOptions();
    check.play = !noPlay;
    // Every level is played on a fresh profile of its own, under a throw-away folder.
    const auto folder = c.DataDirOrScratch({}, "check-levels");
    if (!folder) return 1;
    return Orvane::RunCheckLevelsCommand(check, wo.assetRoots, *folder, json, std::cout, std::cerr);
  }
};

struct MonkeyCommand {
  CLI::App* app = nullptr;
  Orvane::MonkeyOptions options;
  std::vector<std::string> assets;
  bool json = false;

  void Add(CLI::App& parent) {
    app = parent.add_subcommand(
        "monkey", "Play at random as an impatient player, checking after every frame that nothing is lost or stuck");
    app->add_option("--seed", options.seed, "Seed of the sessions (the same seed plays the same)")
        ->capture_default_str();
    app->add_option("--sessions", options.sessions, "Players, one after another, each on a profile of its own")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app->add_option("--seconds", options.seconds, "Game seconds each session plays")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app->add_option_function<std::string>(
           "--ad-outcome", [this](const std::string& name) { options.adOutcome = Orvane::AdOutcomeFromName(name); },
           "What the simulated host answers to each advertisement (default random)")
        ->check(CLI::IsMember({"random", "success", "failure", "never"}));
    app->add_option("--assets", assets, "Asset root (repeatable; earlier roots win)")->check(CLI::ExistingDirectory);
    app->add_flag("--json", json, "Print the summary as one JSON object");
  }
  int Run(Context& c) {
    for (const auto& a : assets) c.common.assets.push_back(a);
    return Orvane::RunMonkeyCommand(options, c.WorldOptions().assetRoots, json, std::cout, std::cerr);
  }
};

// The game itself, without a subcommand: in the window (handed over to orvane-window),
// headless for some seconds, or played by a script (headless or in the window).
struct PlayCommand {
  bool headless = false;
  double seconds = 10;
  CLI::Option* secondsOption = nullptr;
  app::WindowRun window;
  std::string windowSize;
  std::string sceneName = "main";
  std::string script;
  HostOptions host;

  void Add(CLI::App& app, CommonOptions& common, const CLI::Range& runSeconds) {
    app.add_option("--assets", common.assets, "Asset root (repeatable; earlier roots win)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--data-dir", common.dataDir, "Folder for the player's saved data");
    app.add_flag("--headless", headless, "Run without a window or sound, as fast as possible");
    secondsOption =
        app.add_option("--seconds", seconds, "Game seconds to run (headless: default 10; window: until closed)")
            ->check(runSeconds);
    app.add_option("--screenshot", window.screenshot,
                   "Write the last frame as PNG (with --seconds; no display needed)");
    app.add_flag("--stats", window.stats, "Print frames drawn and CPU time per frame at exit");
    app.add_flag("--debug-ui", window.debugUi, "Start with the touch areas outlined in blue (F2 in the window)");
    app.add_flag("--software", window.software, "Draw with SDL's software renderer (no GPU needed, less memory)");
    app.add_option("--record", window.record, "Write the window session as a script that --headless --script replays");
    app.add_option("--window-size", windowSize, "Window size in points, WxH (default: fit the display)")
        ->check([](const std::string& s) {
          return ParseSize(s, nullptr, nullptr) ? std::string() : std::string("expected WxH, e.g. 540x960");
        });
    app.add_option("--scene", sceneName, "Scene to start: main (the game) or leveltest (start any level by number)")
        ->check(CLI::IsMember({"main", "leveltest"}));
    app.add_option("--script", script, "Play a script of timed actions and checks (exit 0 held, 1 failed, 2 malformed)")
        ->check(CLI::ExistingFile);
    AddHostOptions(app, host);
  }

  /// A recorded session's setup, read from the script; 2 (and why, on stderr) when the script
  /// cannot be read or does not fit the other options.
  int ReadReplay(const Context& c, Orvane::ReplaySetup& replay) const {
    if (script.empty()) return 0;
    std::string error;
    const std::optional<std::string> text = engine::ReadRegularFile(script, engine::Links::Follow, error);
    if (!text) {
      std::cerr << "--script: " << error << '\n';
      return 2;
    }
    replay = Orvane::ReadReplaySetup(*text, &error);
    if (!error.empty()) {
      std::cerr << script << ": " << error << '\n';
      return 2;
    }
    if (replay.IsRecording() && !c.common.dataDir.empty()) {
      std::cerr << script << ": a recorded session replays on the profile it carries, in a throw-away folder; "
                << "--data-dir is not used with one (leave it out)\n";
      return 2;
    }
    return 0;
  }

  int Run(Context& c) {
    // A recorded session brings its own host replies and its starting profile, and plays in a
    // throw-away folder: never on a player's profile, whatever the folder holds.
    Orvane::ReplaySetup replay;
    if (const int refused = ReadReplay(c, replay)) return refused;
    std::string outputError;
    if (!window.record.empty() && !engine::CanReplace(window.record, outputError)) {
      std::cerr << "--record: " << outputError << '\n';
      return 2;
    }
    HostSession session;  // outlives the World it serves
    if (!session.Start(host, c.executable, std::cerr)) return 1;
    if (replay.IsRecording()) {
      const auto folder = c.DataDirOrScratch({}, "script");
      if (!folder) return 1;
      c.common.dataDir = folder->string();
    }
    if (headless && !script.empty()) return RunScript(c, session, replay);
    if (headless) return RunHeadless(c.common, session, c.executable, seconds, kScenes.at(sceneName));
    return RunInWindow(c, session, replay);
  }

  int RunScript(Context& c, const HostSession& session, const Orvane::ReplaySetup& replay) {
    const auto folder = c.DataDirOrScratch(c.common.dataDir, "script");
    if (!folder) return 1;
    Orvane::ScriptCommandOptions o;
    o.script = script;
    o.assetRoots = c.WorldOptions().assetRoots;
    o.dataDir = *folder;
    o.scene = kScenes.at(sceneName);
    o.frameSeconds = kHeadlessFrame;
    o.configure = [&session, &replay](engine::World& world) {
      session.Attach(world);
      Orvane::ApplyReplaySetup(replay, world);
    };
    return Orvane::RunScriptCommand(o, std::cout, std::cerr);
  }

  int RunInWindow([[maybe_unused]] Context& c, [[maybe_unused]] HostSession& session,
                  const Orvane::ReplaySetup& replay) {
    if (!window.screenshot.empty() && !*secondsOption) {
      std::fprintf(stderr, "--screenshot needs --seconds S (the game time of the frame to write)\n");
      return 2;
    }
    if (*secondsOption) window.seconds = seconds;
    window.script = script;
    window.configure = [&replay](engine::World& world) { Orvane::ApplyReplaySetup(replay, world); };
    window.scene = kScenes.at(sceneName);
    if (!windowSize.empty()) ParseSize(windowSize, &window.width, &window.height);
#ifdef ORVANE_WINDOW
    return app::RunWindow(window, c.WorldOptions(), session);
#else
    return 1;  // handed over before any command ran
#endif
  }
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Orvane: hold to stop, lift to run, hide from the boss."};
  // Times beyond what a script may ask for are refused the same way.
  const CLI::Range kRunSeconds(0.0, Orvane::kMaxRunSeconds, "SECONDS (at most a day)");
  Context context;
  PlayCommand play;
  ProfileCommand profile;
  SimulateCommand simulate;
  CheckLevelsCommand checkLevels;
  MonkeyCommand monkey;
  play.Add(app, context.common, kRunSeconds);
  profile.Add(app);
  simulate.Add(app, kRunSeconds);
  checkLevels.Add(app);
  monkey.Add(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // --help is not an error
  }
#ifndef ORVANE_WINDOW
  if (!play.headless && app.get_subcommands().empty()) return HandOverToWindow(argv);  // a window run
#endif
  context.executable = ExecutablePath(argv[0]);
  // Errors end the process through here, so that what a command made (a scratch folder) is
  // cleaned up on the way out.
  try {
    if (*simulate.app) return simulate.Run(context);
    if (*checkLevels.app) return checkLevels.Run(context);
    if (*monkey.app) return monkey.Run(context);
    if (*profile.app) return profile.Run(context);
    return play.Run(context);
  } catch (const std::exception& e) {
    std::cerr << "orvane: " << e.what() << '\n';
    return 1;
  }
}
