// The monkey on the shipped game and on small overlays of it that break one thing: it plays the
// same for a seed, finds what is broken, and leaves a script that replays to that moment.
#include "orvane/tools/monkey.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/gestures.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/random_player.h"
#include "orvane/tools/simulate.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/ui_manager.h"
#include "tests/support/temp_assets.h"

namespace Orvane {
namespace {

// Each subfolder goes ahead of the shipped assets in the list of roots, so that its few files take
// the place of the shipped ones.
const std::filesystem::path kOverlays = ORVANE_FIXTURES "/monkey";

// Silences the log's echo for one scope. SetLogEcho returns the previous setting, which the
// destructor puts back, so scopes can nest and an early return restores it too.
struct QuietLog {
  QuietLog() : echo(engine::SetLogEcho(false)) {}
  ~QuietLog() { engine::SetLogEcho(echo); }
  bool echo;
};

/// The report as the command prints it in JSON, without the CPU time: all that a seed decides.
std::string Played(const MonkeyOptions& o, const std::vector<std::filesystem::path>& roots) {
  // Alive until the return value has been built, so the whole run is silent.
  const QuietLog quiet;
  return FormatMonkeyReport(o, RunMonkey(o, roots), 0, true);
}

// A file that cannot be opened gives an empty string, so the checks on its contents fail without a
// separate error path.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whole reports are compared as text, so any count that varied between two runs of one seed would
// fail the test.
TEST(Monkey, TheSameSeedPlaysTheSameSessions) {
  testsupport::TempAssets scripts;
  MonkeyOptions o{.seed = 5, .sessions = 2, .seconds = 90, .scriptFolder = scripts.root()};
  const std::string first = Played(o, {ORVANE_ASSETS});
  EXPECT_EQ(Played(o, {ORVANE_ASSETS}), first);
  o.seed = 6;
  EXPECT_NE(Played(o, {ORVANE_ASSETS}), first);
  const nlohmann::json j = nlohmann::json::parse(first);
  EXPECT_EQ(j["sessions"], 2);
  // Two sessions account for two launches by themselves; a third can come only from a player who
  // quit and returned.
  EXPECT_GT(j["launches"].get<int>(), 2)
      << "its players quit (the quit question's Yes, the window closed) and come back";
  EXPECT_GT(j["advertisements"].get<int>(), 0);
}

TEST(Monkey, ABrokenInvariantLeavesAScriptThatReplaysToTheSameMoment) {
  // The settings' configuration is malformed: opening them writes an error line.
  testsupport::TempAssets scripts;
  // The seed is part of the test: within five sessions of 120 seconds its players must open the
  // settings. A change to the game that shifts their choices can call for another seed.
  const MonkeyOptions o{.seed = 6, .sessions = 5, .seconds = 120, .scriptFolder = scripts.root()};
  const std::vector<std::filesystem::path> roots = {kOverlays / "error-line", ORVANE_ASSETS};
  MonkeyReport r;
  {
    const QuietLog quiet;
    r = RunMonkey(o, roots);
  }
  ASSERT_TRUE(r.broken.has_value());
  // rfind with position 0 can match only at the start, which makes this a prefix test; the rest of
  // the error line is left open.
  EXPECT_EQ(r.broken->invariant.rfind("an error line: Malformed asset", 0), 0u) << r.broken->invariant;
  EXPECT_EQ(r.sessions, r.broken->session) << "the run stops at the break";
  const std::string session = std::to_string(r.broken->session);
  // The name carries seed and session: a break in session 2 would leave monkey-6-2.script.
  ASSERT_EQ(r.broken->script, scripts.root() / ("monkey-6-" + session + ".script"));
  const std::string script = ReadText(r.broken->script);
  EXPECT_EQ(script.rfind("# orvane monkey --seed 6, session " + session + ", launch ", 0), 0u) << script.substr(0, 200);
  EXPECT_NE(script.find("expect-profile curLevel"), std::string::npos) << "it ends checking the profile it reached";

#ifdef ORVANE_BINARY
  // Replayed as a player's recording is: the same error at the same moment, the same profile.
  const std::filesystem::path err = scripts.root() / "err.txt";
  // The replay needs the same two roots in the same order, or the malformed settings would not be
  // there to break. Standard error goes to a file because the error line is looked for in it.
  const std::string cmd = std::string(ORVANE_BINARY) + " --headless --script " + r.broken->script.string() +
                          " --assets " + roots[0].string() + " --assets " + roots[1].string() + " > /dev/null 2> " +
                          err.string();
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not an exit code; WEXITSTATUS means something only after
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  // Zero although the error is logged again: a logged error does not fail a replay, and the
  // script's own expectations were met.
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(err);
  EXPECT_NE(ReadText(err).find("Malformed asset"), std::string::npos);
#endif
}

TEST(Monkey, ADeadEndIsWhereNoWayOnIsLeft) {
  // The settings are a full-screen shade with nothing to press, and Esc does not close them.
  testsupport::TempAssets scripts;
  const MonkeyOptions o{.seed = 6, .sessions = 5, .seconds = 120, .scriptFolder = scripts.root()};
  MonkeyReport r;
  {
    const QuietLog quiet;
    r = RunMonkey(o, {kOverlays / "dead-end", ORVANE_ASSETS});
  }
  ASSERT_TRUE(r.broken.has_value());
  // Compared in full, since the text must tell where play stuck: no run under way, and the
  // settings shown over the main panel. The 120-second sessions leave room for the 30 seconds that
  // count as a dead end.
  EXPECT_EQ(r.broken->invariant,
            "a dead end: no way back to play for 30 seconds of play (no run; shown: MainPanel, SettingPanel)");
  EXPECT_FALSE(r.broken->script.empty());
}

TEST(Monkey, ClicksReachWhatAFingerReaches) {
  testsupport::TempAssets data;
  // These flags are static and outlive any world, so they are cleared here against earlier tests
  // and again at the end for later ones.
  GameManager::isStart = GameManager::isMove = false;
  engine::World world({.assetRoots = {ORVANE_ASSETS}, .dataDir = data.root()});
  RegisterTypes(world.types());
  ASSERT_TRUE(world.LoadScene(kStartScene));
  world.RunFor(1);
  // Sorted, so the comparison below does not depend on the order in which targets are found. The
  // world is captured by reference, so a second call sees the pop-up.
  const auto paths = [&] {
    std::vector<std::string> out;
    for (engine::SceneObject* o : ReachableClickTargets(world)) out.push_back(engine::ui::PathOf(*o));
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(paths(), (std::vector<std::string>{"Canvas/MainPanel/ButtonList/ClothesBtn",
                                               "Canvas/MainPanel/ButtonList/SettingBtn", "Canvas/MainPanel/Gold",
                                               "Canvas/MainPanel/Level", "Canvas/MainPanel/StartBtn"}));
  UIManager::Instance().ShowPanel(PanelName::Setting, 0);
  world.RunFor(1);
  const std::vector<std::string> settings = paths();
  // Without this check an empty list would pass the loop below without testing anything.
  EXPECT_FALSE(settings.empty());
  for (const std::string& p : settings)
    EXPECT_EQ(p.rfind("Canvas/SettingPanel/", 0), 0u) << p << ": the main screen is under the pop-up";
  GameManager::isStart = GameManager::isMove = false;
}

#ifdef ORVANE_BINARY
TEST(Monkey, TheCommandLine) {
  testsupport::TempAssets scratch;
  // The command runs inside the scratch folder, so scripts written to its working directory land
  // there and go away with it. The binary and asset paths must be absolute to survive the cd.
  const std::string monkey = "cd " + scratch.root().string() + " && " + std::string(ORVANE_BINARY) + " monkey";
  const std::filesystem::path out = scratch.root() / "out.txt";
  // Every run overwrites out.txt with both output streams, so it holds the latest run alone. A
  // process that ended by a signal gives -1, which matches no expected code.
  const auto run = [&](const std::string& args) {
    const int status = std::system((monkey + " " + args + " > " + out.string() + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("--help"), 0);
  // The exit codes tell outcomes apart: 2 for arguments it refuses, 1 for a broken invariant, 0
  // for a run that held.
  EXPECT_EQ(run("--ad-outcome sometimes"), 2);
  EXPECT_EQ(run("--sessions 0"), 2);
  // Ten seconds of the shipped game: no level can be won or lost in that time.
  ASSERT_EQ(run("--seed 9 --seconds 10 --ad-outcome never --json --assets " ORVANE_ASSETS), 0) << ReadText(out);
  const nlohmann::json j = nlohmann::json::parse(ReadText(out));
  EXPECT_EQ(j["seed"], 9);
  EXPECT_EQ(j["sessions"], 1);
  EXPECT_EQ(j["gameSeconds"], 10.0);
  // Ten seconds at 60 frames each.
  EXPECT_EQ(j["frames"], 600);
  EXPECT_TRUE(j["panels"].is_array());

  // The plain summary says the invariants held only when they did.
  ASSERT_EQ(run("--seed 9 --seconds 10 --assets " ORVANE_ASSETS), 0) << ReadText(out);
  EXPECT_NE(ReadText(out).find(" invariants held after every frame"), std::string::npos) << ReadText(out);
  // The same seed, lengths and overlay as the dead-end test above, so this run is known to break.
  ASSERT_EQ(run("--seed 6 --sessions 5 --seconds 120 --assets " + (kOverlays / "dead-end").string() +
                " --assets " ORVANE_ASSETS),
            1);
  const std::string broken = ReadText(out);
  EXPECT_NE(broken.find("a dead end"), std::string::npos) << broken;
  EXPECT_EQ(broken.find("invariants held"), std::string::npos) << broken;
  EXPECT_NE(broken.find(" invariants checked after every frame until one broke"), std::string::npos) << broken;
}
#endif

}  // namespace
}  // namespace Orvane
