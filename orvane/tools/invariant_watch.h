#pragma once
// InvariantWatch: what a player would state about the game, checked after every frame of one
// launch of the game (the monkey's; see orvane/tools/monkey.h):
//
//   InvariantWatch watch(world, session, figures);       // before the scene loads
//   world.LoadScene(...);
//   while (...) { watch.BeforeFrame(replies); world.Frame(dt); if (auto broken = watch.AfterFrame()) ...; }
//
// - no dead end: every path leads back to play within kDeadEndSeconds of play (a pause counts,
//   though its game time stands): a run advancing towards its end, or the main screen's start
//   button ready to be pressed (the result panels, the advertisements, the pause, the pop-ups
//   in between are ways through); and a moving run never stays longer than kCoveredRunSeconds
//   under a pop-up that takes every touch (a paused run does not move);
// - nothing earned is lost: a win is paid once (its gold, or six times its gold) and makes the
//   next level current and unlocked, before anything else changes the level or starts a run,
//   unless the game is quit first; gold changes only by a win's pay, the shop's reward or a
//   purchase in the wardrobe (each purchase takes its item's price, once, in the frame the item
//   comes to be owned; nothing is owned without its price paid); the unlocked level never goes
//   down (also over a quit and a new start); the current level never passes the unlocked one;
//   gold is never negative; nothing bought is ever lost (also over a quit and a new start);
//   after every change the profile and the wardrobe on disk read as the ones in memory;
// - no error lines: the shipped game writes none of its own (its traces, such as each speed
//   zone's factor as the track builds, are information lines).
//
// The watch reads the game's events through a RunWatch and the level's progress on the bus.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/log.h"
#include "orvane/core/event_bus.h"
#include "orvane/data/clothes_info_data.h"
#include "orvane/data/user_info_data.h"

namespace engine {
class World;
}

namespace Orvane {

class RunWatch;

/// What a session saw, over all its launches.
struct PlayFigures {
  int wins = 0;
  int deaths = 0;
  int revives = 0;
  int advertisements = 0;
  int purchases = 0;  // items the wardrobe sold
  std::set<std::string> panels;  // shown at least once
};

/// What outlives one launch of the game within a session: the player quits and comes back.
struct SessionFacts {
  int highestUnlocked = 0;  // the highest unlocked level the profile has had
  std::vector<int> owned;   // what the wardrobe has had bought, in the order bought
};

class InvariantWatch : public Subscriber {
 public:
  /// The invariants AfterFrame() checks: no dead end, no moving run under a pop-up, wins paid,
  /// the unlocked level not lowered, the current level not past it, gold not negative, the
  /// profile on disk as in memory, no error lines, purchases paid once and never lost.
  static constexpr int kInvariants = 9;
  static constexpr double kDeadEndSeconds = 30;
  /// A revived run moves on while its panel fades out (half a second): a cover shorter than
  /// this is no dead end.
  static constexpr double kCoveredRunSeconds = 1;

  /// Watches `world` from now on; call before its scene loads, so its log lines count.
  InvariantWatch(engine::World& world, SessionFacts& session, PlayFigures& figures);
  ~InvariantWatch() override;
  InvariantWatch(const InvariantWatch&) = delete;
  InvariantWatch& operator=(const InvariantWatch&) = delete;

  /// Before a frame: whether it delivers a host reply that grants a reward.
  void BeforeFrame(bool rewardReplied);
  /// After every frame: the first broken invariant, said as a player would; nothing while
  /// every one holds.
  std::optional<std::string> AfterFrame();
  /// The player quits the game: a win not yet paid is forgiven.
  void Quit();
  /// Game seconds since the game was last in play (a run advancing, or the start button ready).
  double SinceInPlay() const;

  void LevelProgress(float progress);

 protected:
  void DeclareHandlers(HandlerTable& table) const override;

 private:
  struct Win {
    int level = 0;
    int gold = 0;  // collected in the run: paid once or six times over
    int paid = 0;  // gold added since
  };
  void OnEvent(const nlohmann::ordered_json& line);
  void CheckInPlay();
  std::optional<std::string> CheckLog();
  std::optional<std::string> CheckProfile();
  std::optional<std::string> CheckClothes();
  std::optional<std::string> CheckCoveredRun();
  std::string Situation() const;

  engine::World& world_;
  SessionFacts& session_;
  PlayFigures& figures_;
  engine::LogCapture log_;
  std::unique_ptr<RunWatch> events_;
  std::optional<std::string> broken_;  // found while reading the frame's events
  std::optional<UserInfoData> profile_;  // as last checked
  std::optional<ClothesInfoData> clothes_;  // as last checked
  std::vector<int> unpaid_;  // bought since the gold was last checked
  std::optional<Win> owed_;
  std::string adRequester_;  // the pop-up on top when the last advertisement was asked for
  bool rewardReplied_ = false;
  double lastInPlay_ = 0;
  float levelProgress_ = 0;
  std::optional<double> coveredSince_;
};

}  // namespace Orvane
