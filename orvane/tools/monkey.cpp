/*
 * Plays the game with random input, session after session, and stops at the first broken
 * invariant. A session owns one set of dice, one scratch data folder and one SessionFacts; its
 * launches each get a new World over that folder, so saved progress carries from one launch to the
 * next. Within a launch each frame goes from the random player to the recorder, the World and the
 * watch. When the watch reports a break, the launch's recording is written as a script, and the
 * report is then printed as text or JSON.
 */
#include "orvane/tools/monkey.h"

#include <cstdio>
#include <ctime>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/platform/files.h"
#include "engine/scene/world.h"
#include "orvane/core/save_const.h"
#include "orvane/core/util.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/sdk/host_reply.h"
#include "orvane/tools/profile_command.h"
#include "orvane/tools/random_player.h"
#include "orvane/tools/recording.h"
#include "orvane/tools/scratch_data_dir.h"
#include "orvane/tools/script_run.h"
#include "orvane/tools/simulate.h"

namespace Orvane {
namespace {

constexpr int kLastLevel = 50;  // the last level the game ships

// One well-mixed 64-bit number per (seed, session), so that neighbouring seeds play apart.
std::uint64_t SessionSeed(std::uint64_t seed, int session) {
  // Unsigned arithmetic wraps modulo 2^64 by definition, so large seeds are fine. Session 1 adds
  // the constant twice, session 2 three times; the shifts and multiplications below then spread
  // small differences over the whole number.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(session + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Whether the frame about to run delivers a host reply that grants a reward; the messages stay
// in the inbox, in order.
bool RewardReplied(engine::World& world) {
  // Take() empties the inbox, so each message has to be posted back below or the coming frame
  // would not receive it.
  std::vector<engine::InboxMessage> messages = world.inbox().Take();
  bool reward = false;
  for (engine::InboxMessage& m : messages) {
    // Parsed before the message is moved back into the inbox, while its text is still there.
    const HostReply r = ParseHostReply(m.text);
    // One successful rewarded reply is enough; a later failed one does not reset the flag.
    reward = reward || (r.name == kShowRewardedAdReply && r.isOK);
    world.inbox().Post(std::move(m));
  }
  return reward;
}

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", s);
  return buf;
}

// The profile and the wardrobe as the session left them, as checks a replay must pass: it
// reached the same moment.
std::vector<std::string> ProfileChecks() {
  std::vector<std::string> lines;
  // Existing() is asked for here, and a profile that is not loaded adds no checks.
  if (UserManager* user = UserManager::Existing(); user && user->IsLoaded())
    for (const auto& [name, value] : ProfileFields(user->UserInfoData()))
      lines.push_back("expect-profile " + name + " " + value);
  if (const ClothesManager* clothes = ClothesManager::Existing())
    if (const ClothesInfoData* data = clothes->Loaded())
      for (const auto& [name, value] : ClothesFields(*data)) lines.push_back("expect-profile " + name + " " + value);
  return lines;
}

/// Writes the launch's recording with what broke at its head; the path, or nothing and `error`.
std::optional<std::filesystem::path> WriteBrokenScript(const MonkeyOptions& o, const MonkeyBreak& b, int launch,
                                                       const SessionRecorder& recorder, std::string& error) {
  // Seed 7, session 3 gives "monkey-7-3.script". Running the same seed again into the same folder
  // replaces the file if the same session breaks.
  const std::filesystem::path file =
      o.scriptFolder / ("monkey-" + std::to_string(o.seed) + "-" + std::to_string(b.session) + ".script");
  // The time given is that of the launch, not of the session, because the script holds this launch
  // alone.
  const std::string text = "# orvane monkey --seed " + std::to_string(o.seed) + ", session " +
                           std::to_string(b.session) + ", launch " + std::to_string(launch) + ": at " +
                           Seconds(b.scriptSeconds) + " game seconds of this script, " + b.invariant + "\n" +
                           recorder.Text(ProfileChecks());
  std::string why;
  if (!engine::ReplaceFile(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, why)) {
    error = "cannot write " + file.string() + ": " + why;
    return std::nullopt;
  }
  return file;
}

}  // namespace

std::optional<UserInfoData> PickStartingProfile(Dice& dice) {
  // The order and number of draws matter: the same dice go on to drive the player, so one draw
  // more or less here changes the rest of the session for a given seed.
  const int kind = dice.Below(3);
  if (kind == 0) return std::nullopt;  // a new player
  UserInfoData p;
  // Somewhere in the levels, or at their end (where the last configured level gives out).
  p.unlockLevelIndex = kind == 1 ? 2 + dice.Below(kLastLevel - 1) : kLastLevel - 1 + dice.Below(3);
  // Drawn from 1 up to the unlocked level, so the start already keeps the rule that the current
  // level never passes the unlocked one. With level 10 unlocked the draw gives 1 to 10; a profile
  // at the end of the levels starts on its unlocked level.
  p.curLevel = kind == 1 ? 1 + dice.Below(p.unlockLevelIndex) : p.unlockLevelIndex;
  p.goldNum = dice.Below(2000);
  p.musicValue = dice.Below(2) == 0;
  p.soundValue = dice.Below(2) == 0;
  p.weathValue = dice.Below(2) == 0;
  p.hotPixelValue = dice.Below(2) == 0;
  return p;
}

MonkeyReport RunMonkey(const MonkeyOptions& options, const std::vector<std::filesystem::path>& assetRoots) {
  MonkeyReport report;
  // Every launch reads the same files: parsed once for all of them.
  const std::shared_ptr<engine::Content> content = MakeGameContent(assetRoots);
  for (int session = 1; session <= options.sessions; ++session) {
    ++report.sessions;
    // Lives as long as the session, so a second launch continues the sequence instead of repeating
    // the first.
    Dice dice(SessionSeed(options.seed, session));
    std::string error;
    const std::unique_ptr<ScratchDataDir> folder = ScratchDataDir::Create(error);
    if (!folder) {
      report.problem = error;
      return report;
    }
    const std::optional<UserInfoData> start = PickStartingProfile(dice);
    // Handed to the watch of each launch, which is how a loss across a quit and a new start can be
    // noticed.
    SessionFacts facts;
    double played = 0;  // seconds of play of the session's earlier launches
    // A launch ends by a quit, a break or the session's time running out. With 60 seconds to play
    // and a quit at 20, the next launch has 40 left.
    for (int launch = 1; played < options.seconds; ++launch) {
      ++report.launches;
      engine::World world(engine::WorldOptions{.content = content, .dataDir = folder->path(), .scratchData = true});
      // Without a fixed outcome the launch begins with Success, while the random player below
      // receives the option still unset.
      world.System<HostSetup>().adOutcome = options.adOutcome.value_or(AdOutcome::Success);
      // The player's profile, saved as the game saves it, for the game to find when it starts.
      if (launch == 1 && start) Util::SavaData(SaveConst::USER_DATA, *start);
      SessionRecorder recorder(world);  // from the profile the game loads, before the scene loads
      InvariantWatch watch(world, facts, report.figures);
      // The run flags belong to the process; a new game starts with none set.
      GameManager::isStart = GameManager::isMove = false;
      if (!world.LoadScene(kStartScene)) {
        report.problem =
            std::string("No start scene: ") + kStartScene + " is missing or malformed under the asset roots";
        return report;
      }
      RandomPlayer hands(world, dice, options.adOutcome);
      // The variable played covers earlier launches only, so the running launch's own time is
      // added for the comparison.
      while (played + ScriptTime(world) < options.seconds) {
        // Comes first in the step because the recorder below stores the input it decides on. A
        // quit leaves before another frame runs, so nothing is recorded or checked for it.
        if (hands.Act(options.frameSeconds, watch.SinceInPlay()) == RandomPlayer::Move::Quit) {
          watch.Quit();
          break;
        }
        // The inbox has to be looked at before World::Frame() delivers its messages.
        watch.BeforeFrame(RewardReplied(world));
        // Recorded ahead of the frame, so a frame that breaks an invariant is part of the script
        // too.
        recorder.BeforeFrame(options.frameSeconds, hands.FrameInput());
        world.Frame(options.frameSeconds);
        ++report.frames;
        if (std::optional<std::string> broken = watch.AfterFrame()) {
          // The session time and the script time differ after the first launch: a break 5 seconds
          // into a launch that follows 40 played seconds is at 45 in the session and at 5 in the
          // script.
          MonkeyBreak b{session, played + ScriptTime(world), ScriptTime(world), std::move(*broken), {}, {}};
          // Done while the World and its recorder still exist. If writing fails, the script path
          // stays empty and scriptError says why; the break is reported either way.
          if (auto file = WriteBrokenScript(options, b, launch, recorder, b.scriptError)) b.script = *file;
          report.broken = std::move(b);
          break;
        }
      }
      // The player counts per launch, so its number is added once here, after a quit and a break
      // alike.
      report.figures.advertisements += hands.advertisements();
      played += ScriptTime(world);
      // Leaves the launch loop only; the session's seconds are still added below before the outer
      // loop stops.
      if (report.broken) break;
    }
    report.gameSeconds += played;
    // The flags outlive the World, so they are cleared again for whatever the process runs next.
    GameManager::isStart = GameManager::isMove = false;
    if (report.broken) break;
  }
  return report;
}

std::string FormatMonkeyReport(const MonkeyOptions& o, const MonkeyReport& r, double cpuSeconds, bool json) {
  const PlayFigures& f = r.figures;
  // A very short run can measure no CPU time at all; the rate is then 0 instead of a division by
  // zero.
  const double rate = cpuSeconds > 0 ? r.gameSeconds / cpuSeconds : 0;
  if (json) {
    // Times are rounded by scaling: 12.3456 game seconds become 1234.56, then 1235, then 12.35.
    nlohmann::ordered_json j = {{"seed", o.seed},
                                {"sessions", r.sessions},
                                {"launches", r.launches},
                                {"gameSeconds", std::round(r.gameSeconds * 100) / 100},
                                {"frames", r.frames},
                                {"wins", f.wins},
                                {"deaths", f.deaths},
                                {"revives", f.revives},
                                {"advertisements", f.advertisements},
                                {"purchases", f.purchases},
                                {"panels", f.panels},
                                {"invariants", InvariantWatch::kInvariants},
                                {"cpuSeconds", std::round(cpuSeconds * 1000) / 1000}};
    // The key is present only after a break, so a reader can test for it.
    if (r.broken) {
      j["broken"] = {{"session", r.broken->session},
                     {"sessionSeconds", std::round(r.broken->sessionSeconds * 100) / 100},
                     {"scriptSeconds", std::round(r.broken->scriptSeconds * 100) / 100},
                     {"invariant", r.broken->invariant},
                     {"script", r.broken->script.string()}};
    }
    // Written on one line. Bytes that are not valid UTF-8, which a path or message might hold, are
    // replaced; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  std::string panels;
  for (const std::string& p : f.panels) panels += (panels.empty() ? "" : ", ") + p;
  // The buffer holds the line of figures; the panel list, whose length varies, is appended as a
  // string afterwards.
  char line[512];
  std::snprintf(line, sizeof line,
                "monkey, seed %llu: %d sessions (%d launches), %s game seconds in %llu frames; %d wins, %d deaths, "
                "%d revives, %d advertisements, %d purchases; %d invariants %s; %.2f s CPU (%.0f "
                "game seconds per CPU second)",
                static_cast<unsigned long long>(o.seed), r.sessions, r.launches, Seconds(r.gameSeconds).c_str(),
                static_cast<unsigned long long>(r.frames), f.wins, f.deaths, f.revives, f.advertisements, f.purchases,
                InvariantWatch::kInvariants,
                r.broken ? "checked after every frame until one broke" : "held after every frame", cpuSeconds, rate);
  return std::string(line) + "\npanels seen: " + (panels.empty() ? "none" : panels);
}

int RunMonkeyCommand(const MonkeyOptions& options, const std::vector<std::filesystem::path>& assetRoots, bool json,
                     std::ostream& out, std::ostream& err) {
  // This clock counts the process's CPU time, not the time that passes.
  const std::clock_t cpu0 = std::clock();
  const bool echo = engine::SetLogEcho(false);  // the watch reads the log; a player sees none of it
  const MonkeyReport report = RunMonkey(options, assetRoots);
  // Puts back the caller's echo setting, whichever it was.
  engine::SetLogEcho(echo);
  const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  // A run that could not be set up prints its problem and no figures.
  if (!report.problem.empty()) {
    err << "monkey: " << report.problem << '\n';
    return 1;
  }
  // A break goes to the error stream, and the figures still follow on the normal output. Both this
  // and a setup problem end with exit code 1.
  if (const auto& b = report.broken) {
    err << "monkey: seed " << options.seed << ", session " << b->session << ", at " << Seconds(b->sessionSeconds)
        << " game seconds: " << b->invariant << '\n';
    if (!b->script.empty())
      err << "  the session so far: " << b->script.string() << " (" << Seconds(b->scriptSeconds)
          << " game seconds; replay: orvane --headless --script " << b->script.string() << " with the same --assets)\n";
    else
      err << "  the session could not be written: " << b->scriptError << '\n';
  }
  out << FormatMonkeyReport(options, report, cpu, json) << '\n';
  return report.broken ? 1 : 0;
}

}  // namespace Orvane
