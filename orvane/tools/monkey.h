#pragma once
// `orvane monkey`: a random player with invariants. It plays the game headless, session after
// session, the way an impatient player does (RandomPlayer: touches, clicks, drags, Esc, the
// simulated host answering each advertisement at random) and checks after every frame what a
// player would state (InvariantWatch: no dead end, nothing earned is lost, no error lines).
//
//   build/orvane monkey --seed 7 --sessions 20 --seconds 240
//
// A session is one player: a throw-away data folder and a starting profile from the seed (a
// new player, one somewhere in the levels, or one near the last level); it lasts `seconds` of
// game time. Esc on the idle main screen quits the game, which the player then starts again on
// the same folder, until the session's time is up. Everything follows from the seed: the same
// seed plays the same sessions, frame for frame.
//
// On a broken invariant the launch played so far is written as a recording (the format of
// --record, orvane/tools/recording.h: its starting profile, every frame's time and input, the
// host's replies) that `orvane --headless --script FILE` replays to the same moment.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "orvane/sdk/host_setup.h"
#include "orvane/tools/invariant_watch.h"

namespace Orvane {

class Dice;

struct MonkeyOptions {
  std::uint64_t seed = 1;
  int sessions = 1;
  double seconds = 120;                // seconds of play per session (ScriptTime: a pause counts)
  std::optional<AdOutcome> adOutcome = std::nullopt;  // nothing: each advertisement's answer at random
  float frameSeconds = 1.0f / 60.0f;
  std::filesystem::path scriptFolder = ".";  // where a broken session's script goes
};

struct MonkeyBreak {
  int session = 0;            // 1-based
  double sessionSeconds = 0;  // seconds of play into the session (ScriptTime)
  double scriptSeconds = 0;   // seconds of play into the written script (its launch)
  std::string invariant;
  std::filesystem::path script;  // empty when it could not be written
  std::string scriptError;
};

struct MonkeyReport {
  int sessions = 0;  // played, the broken one included
  int launches = 0;
  double gameSeconds = 0;  // seconds of play (ScriptTime): game seconds, and the paused ones
  std::uint64_t frames = 0;
  PlayFigures figures;
  std::optional<MonkeyBreak> broken;
  std::string problem;  // why the game could not be played at all
};

/// The starting profile of a session, from its dice: nothing for a new player (the game makes
/// its default), else a profile somewhere in the levels or near the last one.
std::optional<UserInfoData> PickStartingProfile(Dice& dice);

/// Plays the sessions over `assetRoots`; stops at the first broken invariant.
MonkeyReport RunMonkey(const MonkeyOptions& options, const std::vector<std::filesystem::path>& assetRoots);

/// The summary: sessions, game seconds, results, panels seen, checks (plain or one JSON object).
std::string FormatMonkeyReport(const MonkeyOptions& options, const MonkeyReport& report, double cpuSeconds, bool json);

/// The command: RunMonkey, then the summary on `out`; 0 when every invariant held, 1 when one
/// broke (the seed, session, game time and invariant on `err`, and where the script went) or
/// the game could not be played.
int RunMonkeyCommand(const MonkeyOptions& options, const std::vector<std::filesystem::path>& assetRoots, bool json,
                     std::ostream& out, std::ostream& err);

}  // namespace Orvane
