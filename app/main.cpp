// The game's executable: plays in a window, runs headless, and offers tools for players and
// support as subcommands.
#include <CLI/CLI.hpp>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/host_session.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "orvane/register.h"
#include "orvane/tools/profile_command.h"
#include "orvane/tools/simulate.h"

namespace {

constexpr const char* kStartScene = "Scenes/Main";
constexpr float kHeadlessFrame = 1.0f / 60.0f;

struct CommonOptions {
  std::vector<std::string> assets;
  std::string dataDir;
};

engine::WorldOptions MakeWorldOptions(const CommonOptions& o, const char* argv0) {
  engine::WorldOptions w;
  for (const auto& a : o.assets) w.assetRoots.emplace_back(a);
  if (w.assetRoots.empty()) w.assetRoots = engine::Resources::DefaultRoots(argv0);
  if (!o.dataDir.empty()) w.dataDir = o.dataDir;
  return w;
}

// A simulation gets a throw-away profile unless a data folder is given: it sets the current
// level, which must not change a player's real progress.
class ScratchDataDir {
 public:
  ScratchDataDir() {
    std::error_code ec;
    path_ = std::filesystem::temp_directory_path(ec) / ("orvane-simulate-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_, ec);
  }
  ~ScratchDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

int RunHeadless(const CommonOptions& common, const HostSession& host, const char* argv0, double seconds) {
  engine::World world(MakeWorldOptions(common, argv0));
  Orvane::RegisterTypes(world.types());
  host.Attach(world);
  if (!world.LoadScene(kStartScene)) return 1;
  world.RunFor(seconds, kHeadlessFrame);
  std::printf("ran %.2f game seconds in %llu frames\n", world.time().time,
              static_cast<unsigned long long>(world.time().frameCount));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Orvane: hold to stop, lift to run, hide from the boss."};
  CommonOptions common;
  bool headless = false;
  double seconds = 10;
  app.add_option("--assets", common.assets, "Asset root (repeatable; earlier roots win)")->check(CLI::ExistingDirectory);
  app.add_option("--data-dir", common.dataDir, "Folder for the player's saved data");
  app.add_flag("--headless", headless, "Run without a window or sound, as fast as possible");
  app.add_option("--seconds", seconds, "Game seconds to run headless")->check(CLI::NonNegativeNumber);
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
  simulate->add_option("--assets", simAssets, "Asset root (repeatable; earlier roots win)")->check(CLI::ExistingDirectory);
  simulate->add_option("--data-dir", simDataDir, "Profile folder to use (default: a throw-away one)");
  simulate->add_flag("--json", simJson, "Print the result as one JSON object");
  simulate->add_option("--max-seconds", sim.maxSeconds, "Game seconds before the run counts as a timeout")
      ->check(CLI::PositiveNumber);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // --help is not an error
  }

  if (*simulate) {
    for (const auto& a : simAssets) common.assets.push_back(a);
    const engine::WorldOptions wo = MakeWorldOptions(common, argv[0]);
    ScratchDataDir scratch;
    const std::filesystem::path dataDir = !simDataDir.empty()       ? std::filesystem::path(simDataDir)
                                          : !common.dataDir.empty() ? std::filesystem::path(common.dataDir)
                                                                    : scratch.path();
    return Orvane::RunSimulateCommand(sim, wo.assetRoots, dataDir, simJson, std::cout, std::cerr);
  }
  if (*profile)
    return Orvane::RunProfileCommand(profileDataDir.empty() ? common.dataDir : profileDataDir, std::cout, std::cerr);
  HostSession host;  // outlives the World it serves
  if (!host.Start(hostOptions, argv[0], std::cerr)) return 1;
  if (headless) return RunHeadless(common, host, argv[0], seconds);
  std::puts("The window front end is not built yet; run with --headless --seconds S.");
  return 0;
}
