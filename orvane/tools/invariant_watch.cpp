/*
 * Watches a game as it is played and puts the first broken rule it finds into a sentence. Game
 * events reach OnEvent through RunWatch and track progress comes over the event bus; both only
 * update notes such as the win still owed, who asked for an advertisement and when play was last
 * possible. AfterFrame then sets the log, wardrobe, profile and screen against those notes and
 * against the state accepted before. BeforeFrame has to be called ahead of the frame whose gold
 * its flag explains, and AfterFrame once that frame is done.
 */
#include "orvane/tools/invariant_watch.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "orvane/core/save_const.h"
#include "orvane/core/util.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/tools/profile_command.h"
#include "orvane/tools/run_watch.h"
#include "orvane/tools/script_run.h"
#include "orvane/tools/simulate.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/shop_panel.h"
#include "orvane/ui/panels/win_panel.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

// Writes the profile as name=value pairs, so that the disk and memory sides of a mismatch can be
// compared field by field in one message.
std::string Describe(const UserInfoData& data) {
  std::string text;
  for (const auto& [name, value] : ProfileFields(data)) text += (text.empty() ? "" : " ") + name + "=" + value;
  return text;
}

// A text shorter than the prefix gives a shorter substr and compares unequal; it does not throw.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The watch looks and never makes anything: a manager it created would change the game it watches.
int CollectedGold() {
  const GameManager* game = GameManager::Existing();
  return game ? game->LevelGetGoleNum() : 0;
}

}  // namespace

// The callback captures this, so the watch must stay at one address while events_ lives. Starting
// lastInPlay_ at the current script time gives a new watch the full kDeadEndSeconds before it can
// report a dead end.
InvariantWatch::InvariantWatch(engine::World& world, SessionFacts& session, PlayFigures& figures)
    : world_(world),
      session_(session),
      figures_(figures),
      events_(std::make_unique<RunWatch>(world, [this](const nlohmann::ordered_json& line) { OnEvent(line); })),
      lastInPlay_(ScriptTime(world)) {
  EventBus::Instance().Register(*this);
}

InvariantWatch::~InvariantWatch() { EventBus::Instance().UnRegister(*this); }

void InvariantWatch::DeclareHandlers(HandlerTable& table) const {
  table.On<&InvariantWatch::LevelProgress>(EventCMD::LEVEL_PROGRESS);
}

void InvariantWatch::LevelProgress(float progress) {
  // The run advances towards its end; a new track starts again from 0.
  if (progress > levelProgress_) lastInPlay_ = ScriptTime(world_);
  // Stored even when progress drops: after 0.9, a new track's 0 does not count as play but lowers
  // the mark, so its next 0.01 does. A run that repeats the same value lets the dead-end clock go
  // on.
  levelProgress_ = progress;
}

// Seconds of play, not game seconds: a pause that is never left stops game time, and is a dead end.
double InvariantWatch::SinceInPlay() const { return ScriptTime(world_) - lastInPlay_; }

void InvariantWatch::CheckInPlay() {
  // A run advancing says so on the bus; otherwise the start button is one tap from play. Looked
  // at every few frames once play has been away for a moment (the search costs a hit test).
  if (SinceInPlay() < 0.5 || world_.time().frameCount % 6 != 0) return;
  std::string why;
  // Only the answer matters here; the reason in why is dropped.
  if (PressableStartButton(world_, why)) lastInPlay_ = ScriptTime(world_);
}

// Forgets the win still owed, which would otherwise be reported as unpaid when the next run
// starts.
void InvariantWatch::Quit() { owed_.reset(); }

void InvariantWatch::BeforeFrame(bool rewardReplied) { rewardReplied_ = rewardReplied; }

void InvariantWatch::OnEvent(const nlohmann::ordered_json& line) {
  const std::string event = line.value("event", "");
  if (event == "countdown") return;
  if (event == "host-call") {
    const std::string call = line.value("call", "");
    const std::string argument = line.value("argument", "");
    if (call == "ShowRewardedAd") {
      // The pop-up on top at the moment of the call is taken as the one asking. With no UI or no
      // pop-up the name is empty, and CheckProfile then credits no gold to the shop.
      const UIManager* ui = UIManager::Existing();
      adRequester_ = !ui || ui->PopList().empty() ? std::string() : ui->PopList().back();
    } else if (call == "AddFirebaseEvent" && StartsWith(argument, "StarGame_")) {
      // A win must be settled before another run starts. The first fault is kept, so a later one
      // cannot hide its cause.
      if (owed_ && !broken_)
        broken_ = "the win of level " + std::to_string(owed_->level) + " was never paid: a new run started first";
    }
    return;
  }
  if (event == "panel") {
    const std::string panel = line.value("panel", "");
    if (line.value("shown", false)) {
      figures_.panels.insert(panel);
      // The pay is what the win panel offers: the gold of the run as it ended.
      if (panel == PanelName::Win && owed_) owed_->gold = CollectedGold();
    }
  } else if (event == "death") {
    ++figures_.deaths;
  } else if (event == "revive") {
    ++figures_.revives;
  } else if (event == "win") {
    ++figures_.wins;
    if (owed_ && !broken_)
      broken_ = "the win of level " + std::to_string(owed_->level) + " was never paid: another level was won first";
    // The level is noted now because the payment moves curLevel on, and CheckProfile needs the old
    // number to work out the next one. The gold is provisional until the win panel shows.
    if (UserManager* user = UserManager::Existing()) owed_ = Win{user->CurLevel(), CollectedGold(), 0};
  }
}

// Polling comes first so that wins and advertisement calls are noted before the profile check has
// to explain gold with them. The first broken rule ends the frame's checks.
std::optional<std::string> InvariantWatch::AfterFrame() {
  events_->Poll();
  if (broken_) return broken_;
  if (auto b = CheckLog()) return b;
  if (auto b = CheckClothes()) return b;  // first: a purchase explains the gold it took
  if (auto b = CheckProfile()) return b;
  if (auto b = CheckCoveredRun()) return b;
  CheckInPlay();
  if (SinceInPlay() >= kDeadEndSeconds)
    return "a dead end: no way back to play for " + std::to_string(static_cast<int>(kDeadEndSeconds)) +
           " seconds of play (" + Situation() + ")";
  return std::nullopt;
}

// Reports the first error line only and then empties the log, so a line is reported once. The text
// is copied before the lines are cleared.
std::optional<std::string> InvariantWatch::CheckLog() {
  std::optional<std::string> broken;
  for (const engine::LogLine& line : log_.Lines())
    if (line.level == engine::LogLevel::Error) {
      broken = "an error line: " + line.text;
      break;
    }
  log_.Clear();
  return broken;
}

// Works only when the profile differs from the last accepted one, which also keeps the disk from
// being read in quiet frames. A profile that breaks a rule is not accepted, so the next call
// compares against the same older one.
std::optional<std::string> InvariantWatch::CheckProfile() {
  UserManager* user = UserManager::Existing();
  if (!user || !user->IsLoaded()) return std::nullopt;
  const UserInfoData& now = user->UserInfoData();
  if (profile_ && now == *profile_) return std::nullopt;

  if (now.goldNum < 0) return "gold is negative: " + std::to_string(now.goldNum);
  // The highest level is kept in the session, not in profile_, so this also tests the first
  // profile a new watch sees.
  if (now.unlockLevelIndex < session_.highestUnlocked)
    return "the unlocked level went down from " + std::to_string(session_.highestUnlocked) + " to " +
           std::to_string(now.unlockLevelIndex);
  session_.highestUnlocked = now.unlockLevelIndex;
  if (now.curLevel > now.unlockLevelIndex)
    return "the current level " + std::to_string(now.curLevel) + " is past the unlocked level " +
           std::to_string(now.unlockLevelIndex);
  if (user->SavesToFile()) {
    const Util::ReadResult<UserInfoData> disk = Util::LoadData<UserInfoData>(SaveConst::USER_DATA);
    if (disk.status != Util::ReadStatus::Read)
      return "the profile on disk cannot be read after a save: " +
             (disk.error.empty() ? std::string("there is none") : disk.error);
    if (*disk.data != now)
      return "the profile on disk differs from the one in memory: disk " + Describe(*disk.data) + ", memory " +
             Describe(now);
  }

  // Every change of gold is paid by something: a win, the shop's advertisement, or pays for
  // something: what the wardrobe sold in this frame, its price once.
  if (profile_) {
    int delta = now.goldNum - profile_->goldNum;
    const ClothesManager* clothes = ClothesManager::Existing();
    for (int id : unpaid_) {
      const ClothesItem* item = clothes ? clothes->Listed(id) : nullptr;
      const int price = item ? item->price : 0;
      // Catches a payment that is too small. With items priced 300 and 200 and gold down by 500,
      // delta goes from -500 to -200 to 0. Had gold dropped by 600, the -100 left over would go on
      // to the checks below.
      if (delta > -price)
        return "item " + std::to_string(id) + " came to be owned for " + std::to_string(-delta) + " gold, not its " +
               std::to_string(price);
      delta += price;
    }
    unpaid_.clear();
    // All three must hold: the exact amount, a reward answered for this frame, and the shop on top
    // when the advertisement was asked for. Such gold is kept out of the win's pay.
    const bool shopReward = delta == ShopPanel::kFreeGold && rewardReplied_ && adRequester_ == PanelName::Shop;
    if (delta != 0 && !shopReward) {
      if (!owed_)
        return "gold changed by " + std::to_string(delta) + " (" + std::to_string(profile_->goldNum) + " to " +
               std::to_string(now.goldNum) + ") with nothing to pay it";
      // Pay may arrive over several frames; it adds up until the level changes.
      owed_->paid += delta;
    }
    // The change of level settles the win, so its gold must arrive no later than that change. For
    // a win of level 3 with 6 gold, curLevel must become 4, paid must be 6 or 6 times
    // kAdsRewardFactor, and level 4 must be unlocked.
    if (owed_ && now.curLevel != profile_->curLevel) {
      // Copied because the reset below destroys the original.
      const Win win = *owed_;
      owed_.reset();
      const int next = win.level + 1;
      if (now.curLevel != next)
        return "the win of level " + std::to_string(win.level) + " was never paid: the current level became " +
               std::to_string(now.curLevel) + " instead of " + std::to_string(next);
      if (win.paid != win.gold && win.paid != win.gold * WinPanel::kAdsRewardFactor)
        return "the win of level " + std::to_string(win.level) + " paid " + std::to_string(win.paid) + " gold for " +
               std::to_string(win.gold) + " collected";
      if (now.unlockLevelIndex < next)
        return "the win of level " + std::to_string(win.level) + " did not unlock level " + std::to_string(next);
    }
  }
  profile_ = now;
  return std::nullopt;
}

// Finds purchases by comparing the wardrobe with the session's list of owned items, and leaves
// their prices for CheckProfile to settle through unpaid_.
std::optional<std::string> InvariantWatch::CheckClothes() {
  const ClothesManager* clothes = ClothesManager::Existing();
  const ClothesInfoData* now = clothes ? clothes->Loaded() : nullptr;
  if (!now || (clothes_ && *now == *clothes_)) return std::nullopt;
  for (int id : session_.owned)
    if (!now->Owns(id)) return "item " + std::to_string(id) + ", bought before, is no longer owned";
  for (int id : now->owned)
    if (std::find(session_.owned.begin(), session_.owned.end(), id) == session_.owned.end()) {
      // Listed before the disk check, so an item is not charged twice if that check fails and the
      // same wardrobe is looked at again.
      session_.owned.push_back(id);
      if (!clothes_) continue;  // a wardrobe read at the start owes nothing
      unpaid_.push_back(id);
      ++figures_.purchases;
    }
  if (clothes->SavesToFile()) {
    std::optional<ClothesInfoData> disk;
    std::string error;
    const Util::ReadStatus status = Util::ReadRecord(
        SaveConst::CLOTHES_DATA,
        [&disk](const SavedRecord& r, std::string& why) {
          return (disk = ClothesInfoData::FromRecord(r, why)).has_value();
        },
        error);
    // Nothing bought and nothing worn is never written: no file is that wardrobe too.
    const bool asInMemory = status == Util::ReadStatus::Read
                                ? *disk == *now
                                : status == Util::ReadStatus::Missing && *now == ClothesInfoData{};
    if (!asInMemory) return "the wardrobe on disk differs from the one in memory" + (error.empty() ? "" : ": " + error);
  }
  clothes_ = *now;
  return std::nullopt;
}

// A covered run is reported only once it has lasted kCoveredRunSeconds of game time without a
// break. One frame with a free point, or with the run standing, starts the count again.
std::optional<std::string> InvariantWatch::CheckCoveredRun() {
  const GameManager* game = GameManager::Existing();
  const UIManager* ui = UIManager::Existing();
  // A paused run stands (the pause panel covers it on purpose).
  const bool moving =
      game && GameManager::IsStart() && GameManager::IsMove() && game->MoveSpeed() > 0 && !GameManager::IsPaused();
  std::string cover;
  if (moving && ui) {
    // Only a pop-up up over the run can take every touch; the search of the screen comes after.
    const std::vector<std::string>& pops = ui->PopList();
    if (!pops.empty() && ui->IsPanelShow(pops.back()) && !engine::ui::EventSystem::Of(world_).FindUncoveredPoint())
      cover = pops.back();
  }
  if (cover.empty()) {
    coveredSince_.reset();
    return std::nullopt;
  }
  if (!coveredSince_) coveredSince_ = world_.time().time;
  if (world_.time().time - *coveredSince_ < kCoveredRunSeconds) return std::nullopt;
  return "the run moves on under " + cover + ", which takes every touch";
}

std::string InvariantWatch::Situation() const {
  std::string shown;
  if (UIManager* ui = UIManager::Existing())
    for (const auto& [name, panel] : ui->CurScenePanel())
      if (ui->IsPanelShow(name)) shown += (shown.empty() ? "" : ", ") + name;
  // Paused is tested before moving, so a run that is both is described as paused.
  const char* run = !GameManager::IsStart()   ? "no run"
                    : GameManager::IsPaused() ? "the run paused"
                    : GameManager::IsMove()   ? "the run moving"
                                              : "the run held";
  return std::string(run) + "; shown: " + (shown.empty() ? "nothing" : shown);
}

}  // namespace Orvane
