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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Orvane: hold to stop, lift to run, hide from the boss."};
  // Times beyond what a script may ask for are refused the same way.
  const CLI::Range kRunSeconds(0.0, Orvane::kMaxRunSeconds, "SECONDS (at most a day)");
  CommonOptions common;
  bool headless = false;
  double seconds = 10;
  app.add_option("--assets", common.assets, "Asset root (repeatable; earlier roots win)")
      ->check(CLI::ExistingDirectory);
  app.add_option("--data-dir", common.dataDir, "Folder for the player's saved data");
  app.add_flag("--headless", headless, "Run without a window or sound, as fast as possible");
  CLI::Option* secondsOption =
      app.add_option("--seconds", seconds, "Game seconds to run (headless: default 10; window: until closed)")
          ->check(kRunSeconds);
  app::WindowRun window;
  app.add_option("--screenshot", window.screenshot, "Write the last frame as PNG (with --seconds; no display needed)");
  app.add_flag("--stats", window.stats, "Print frames drawn and CPU time per frame at exit");
  app.add_flag("--debug-ui", window.debugUi, "Start with the touch areas outlined in blue (F2 in the window)");
  app.add_flag("--software", window.software, "Draw with SDL's software renderer (no GPU needed, less memory)");
  app.add_option("--record", window.record, "Write the window session as a script that --headless --script replays");
  std::string windowSize;
  app.add_option("--window-size", windowSize, "Window size in points, WxH (default: fit the display)")
      ->check([](const std::string& s) {
        return ParseSize(s, nullptr, nullptr) ? std::string() : std::string("expected WxH, e.g. 540x960");
      });
  std::string sceneName = "main";
  app.add_option("--scene", sceneName, "Scene to start: main (the game) or leveltest (start any level by number)")
      ->check(CLI::IsMember({"main", "leveltest"}));
  std::string script;
  app.add_option("--script", script, "Play a script of timed actions and checks (exit 0 held, 1 failed, 2 malformed)")
      ->check(CLI::ExistingFile);
  HostOptions hostOptions;
  AddHostOptions(app, hostOptions);

  std::string profileDataDir;
  CLI::App* profile = app.add_subcommand("profile", "Print the player's profile (made when there is none)");
  profile->add_option("--data-dir", profileDataDir, "Folder for the player's saved data");

  Orvane::SimulateOptions sim;
  std::vector<std::string> simAssets;
  std::string simDataDir;
  bool simJson = false;
  CLI::App* simulate = app.add_subcommand("simulate", "Play one level headless; print win, dead or timeout");
  simulate->add_option("--level", sim.level, "Level to play")->required()->check(CLI::Range(1, INT_MAX));
  simulate->add_option("--policy", sim.policy, "bot: the reference player; run: never touches")
      ->required()
      ->check(CLI::IsMember({"bot", "run"}));
  simulate->add_option("--assets", simAssets, "Asset root (repeatable; earlier roots win)")
      ->check(CLI::ExistingDirectory);
  simulate->add_option("--data-dir", simDataDir, "Profile folder to use (default: a throw-away one)");
  simulate->add_flag("--json", simJson, "Print the result as one JSON object");
  simulate->add_option("--max-seconds", sim.maxSeconds, "Game seconds before the run counts as a timeout")
      ->capture_default_str()
      ->check(CLI::PositiveNumber & kRunSeconds);
  simulate->add_option("--pass-shelter", sim.passShelterAtCue,
                       "bot: run through the first shelter after the boss's K-th cue, stop in the next")
      ->check(CLI::PositiveNumber);

  Orvane::CheckLevelsOptions check;
  std::vector<std::string> checkAssets;
  bool checkJson = false, checkNoPlay = false;
  CLI::App* checkLevels =
      app.add_subcommand("check-levels", "Check every level's invariants, then play it with the reference player");
  checkLevels->add_option("--assets", checkAssets, "Asset root (repeatable; earlier roots win)")
      ->check(CLI::ExistingDirectory);
  checkLevels->add_option("--level", check.levels, "Level to check (repeatable; default: every level)")
      ->check(CLI::Range(1, INT_MAX));
  checkLevels->add_flag("--no-play", checkNoPlay, "Check the invariants only");
  checkLevels->add_flag("--json", checkJson, "One JSON object per level, then a summary");

  Orvane::MonkeyOptions monkeyOptions;
  std::vector<std::string> monkeyAssets;
  bool monkeyJson = false;
  CLI::App* monkey = app.add_subcommand(
      "monkey", "Play at random as an impatient player, checking after every frame that nothing is lost or stuck");
  monkey->add_option("--seed", monkeyOptions.seed, "Seed of the sessions (the same seed plays the same)")
      ->capture_default_str();
  monkey->add_option("--sessions", monkeyOptions.sessions, "Players, one after another, each on a profile of its own")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  monkey->add_option("--seconds", monkeyOptions.seconds, "Game seconds each session plays")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  monkey
      ->add_option_function<std::string>(
          "--ad-outcome",
          [&monkeyOptions](const std::string& name) { monkeyOptions.adOutcome = Orvane::AdOutcomeFromName(name); },
          "What the simulated host answers to each advertisement (default random)")
      ->check(CLI::IsMember({"random", "success", "failure", "never"}));
  monkey->add_option("--assets", monkeyAssets, "Asset root (repeatable; earlier roots win)")
      ->check(CLI::ExistingDirectory);
  monkey->add_flag("--json", monkeyJson, "Print the summary as one JSON object");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // --help is not an error
  }
#ifndef ORVANE_WINDOW
  if (!headless && app.get_subcommands().empty()) return HandOverToWindow(argv);  // a window run
#endif
  const std::filesystem::path executable = ExecutablePath(argv[0]);

  // Errors end the process through here, so that what a command made (a scratch folder) is
  // cleaned up on the way out.
  try {
    // A simulation or a script sets the current level, which must not change a player's real
    // progress: without a data folder it gets a throw-away one.
    std::unique_ptr<Orvane::ScratchDataDir> scratch;
    auto dataDirOrScratch = [&](std::filesystem::path dataDir,
                                const char* command) -> std::optional<std::filesystem::path> {
      if (!dataDir.empty()) return dataDir;
      std::string error;
      if (!(scratch = Orvane::ScratchDataDir::Create(error))) {
        std::cerr << command << ": " << error << '\n';
        return std::nullopt;
      }
      return scratch->path();
    };
    if (*simulate) {
      for (const auto& a : simAssets) common.assets.push_back(a);
      engine::WorldOptions wo = MakeWorldOptions(common, executable);
      const auto dataDir = dataDirOrScratch(!simDataDir.empty() ? simDataDir : common.dataDir, "simulate");
      if (!dataDir) return 1;
      wo.dataDir = *dataDir;
      wo.scratchData = scratch != nullptr;  // a folder the player named keeps every flush
      return Orvane::RunSimulateCommand(sim, std::move(wo), simJson, std::cout, std::cerr);
    }
    if (*checkLevels) {
      for (const auto& a : checkAssets) common.assets.push_back(a);
      const engine::WorldOptions wo = MakeWorldOptions(common, executable);
      check.play = !checkNoPlay;
      // Every level is played on a fresh profile of its own, under a throw-away folder.
      const auto dataDir = dataDirOrScratch({}, "check-levels");
      if (!dataDir) return 1;
      return Orvane::RunCheckLevelsCommand(check, wo.assetRoots, *dataDir, checkJson, std::cout, std::cerr);
    }
    if (*monkey) {
      for (const auto& a : monkeyAssets) common.assets.push_back(a);
      const engine::WorldOptions wo = MakeWorldOptions(common, executable);
      return Orvane::RunMonkeyCommand(monkeyOptions, wo.assetRoots, monkeyJson, std::cout, std::cerr);
    }
    if (*profile)
      return Orvane::RunProfileCommand(profileDataDir.empty() ? common.dataDir : profileDataDir, std::cout, std::cerr);
    // A recorded session brings its own host replies and its starting profile, and plays in a
    // throw-away folder: never on a player's profile, whatever the folder holds.
    Orvane::ReplaySetup replay;
    if (!script.empty()) {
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
      if (replay.IsRecording() && !common.dataDir.empty()) {
        std::cerr << script << ": a recorded session replays on the profile it carries, in a throw-away folder; "
                  << "--data-dir is not used with one (leave it out)\n";
        return 2;
      }
    }
    std::string outputError;
    if (!window.record.empty() && !engine::CanReplace(window.record, outputError)) {
      std::cerr << "--record: " << outputError << '\n';
      return 2;
    }
    HostSession host;  // outlives the World it serves
    if (!host.Start(hostOptions, executable, std::cerr)) return 1;
    if (replay.IsRecording()) {
      const auto dataDir = dataDirOrScratch({}, "script");
      if (!dataDir) return 1;
      common.dataDir = dataDir->string();
    }
    if (headless && !script.empty()) {
      const auto dataDir = dataDirOrScratch(common.dataDir, "script");
      if (!dataDir) return 1;
      Orvane::ScriptCommandOptions o;
      o.script = script;
      o.assetRoots = MakeWorldOptions(common, executable).assetRoots;
      o.dataDir = *dataDir;
      o.scene = kScenes.at(sceneName);
      o.frameSeconds = kHeadlessFrame;
      o.configure = [&host, &replay](engine::World& world) {
        host.Attach(world);
        Orvane::ApplyReplaySetup(replay, world);
      };
      return Orvane::RunScriptCommand(o, std::cout, std::cerr);
    }
    if (headless) return RunHeadless(common, host, executable, seconds, kScenes.at(sceneName));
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
    return app::RunWindow(window, MakeWorldOptions(common, executable), host);
#else
    return 1;  // handed over above
#endif
  } catch (const std::exception& e) {
    std::cerr << "orvane: " << e.what() << '\n';
    return 1;
  }
}
