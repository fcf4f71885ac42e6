// The monkey's invariants on the shipped game: each one breaks when the game does what it
// forbids, and holds through what the game does when it keeps its word.
#include "orvane/tools/invariant_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/gestures.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/script_run.h"
#include "orvane/tools/simulate.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/level_event.h"
#include "orvane/ui/panels/shop_panel.h"
#include "orvane/ui/ui_manager.h"
#include "tests/support/temp_assets.h"

namespace Orvane {
namespace {

// The fixed step of every frame in Play, which makes 0.1 s of play six frames.
constexpr float kFrame = 1.0f / 60.0f;

UserManager& User() { return UserManager::Instance(); }

/// The shipped game on a fresh profile, watched from before its scene loads.
class WatchedGame {
 public:
  WatchedGame() { Launch(); }
  // The watch refers to the world and goes before it. The two flags are static and would otherwise
  // carry a running game over into the next case.
  ~WatchedGame() {
    watch_.reset();
    GameManager::isStart = GameManager::isMove = false;
  }
  /// The game quit and started again on the same data folder, in the same session.
  void Launch() {
    // The old watch has to go before the world it refers to. The session facts are kept on
    // purpose, so the next watch still knows what was bought before the new start.
    watch_.reset();
    world_.reset();
    GameManager::isStart = GameManager::isMove = false;
    world_.emplace(engine::WorldOptions{.assetRoots = {ORVANE_ASSETS}, .dataDir = data_.root()});
    RegisterTypes(world_->types());
    // Created before the scene loads, so that what happens during loading is watched as well.
    watch_.emplace(*world_, facts_, figures_);
    EXPECT_TRUE(world_->LoadScene(kStartScene));
  }

  /// Plays `seconds` of frames (also while paused); the first broken invariant, if one broke.
  std::optional<std::string> Play(double seconds, bool rewardReplied = false) {
    // Counts script time and not game time, which stands still in a pause and would keep this loop
    // from ending. The slack of 1e-9 keeps a rounding error from adding a frame.
    for (const double until = ScriptTime(*world_) + seconds; ScriptTime(*world_) + 1e-9 < until;) {
      // The two calls must enclose the frame. Tests change the game between calls of Play and
      // still expect a break, so the watch has to compare with what it saw after the last frame
      // and not take a new starting point here.
      watch_->BeforeFrame(rewardReplied);
      world_->Frame(kFrame);
      if (auto broken = watch_->AfterFrame()) return broken;
    }
    return std::nullopt;
  }
  /// The main screen's start button pressed, as a finger presses it, past the guided first level.
  void StartRun() {
    User().SetUnlockLevelIndex(2);
    Play(0.1);
    std::string why;
    engine::SceneObject* start = PressableStartButton(*world_, why);
    // An assertion in a helper leaves just the helper: the test fails, but its caller goes on.
    ASSERT_NE(start, nullptr) << why;
    ASSERT_TRUE(engine::ui::QueueClick(*world_, *start).ok);
    // The click was only queued; it takes effect in the frames played here.
    Play(0.1);
    ASSERT_TRUE(GameManager::IsStart());
  }
  /// A win as the character makes it: the win panel is due, with `gold` collected.
  void Win(int gold) {
    GameManager::Instance().SetLevelGetGoleNum(gold);
    // The callback is empty, so no panel opens and nothing is paid. Each case does the paying
    // itself, rightly or wrongly.
    TimerManager::Instance().VPInvoke(3, "ShowWinPanel", [] {});
  }

  engine::World& world() { return *world_; }
  const std::filesystem::path& data() const { return data_.root(); }
  InvariantWatch& watch() { return *watch_; }
  const PlayFigures& figures() const { return figures_; }

 private:
  // The order of the members matters: the watch is destroyed first, then the figures and facts it
  // was given, then the world, and the data folder last.
  testsupport::TempAssets data_;
  std::optional<engine::World> world_;
  SessionFacts facts_;
  PlayFigures figures_;
  std::optional<InvariantWatch> watch_;
};

struct Case {
  const char* name;
  std::function<void(WatchedGame&)> before;  // then a second of play, which must hold
  std::function<void(WatchedGame&)> act;     // then a second of play
  const char* broken;                        // a part of what breaks; nullptr: everything holds
};

ClothesManager& Clothes() { return ClothesManager::Instance(); }
const ClothesItem& Rosa() { return *Clothes().Find(ClothesKind::Role, 2001002); }
/// Gold to buy with, saved before the game starts again: no gold out of nowhere.
void WithGold(WatchedGame& g) {
  // The new start makes the 1000 gold the watch's starting point. Without it the sum would itself
  // be reported as gold with nothing to pay it.
  User().SetGoldNum(1000);
  g.Launch();
}

// The unlocked level is raised first, because both lines read the current level: from level 1 this
// gives 2 and 2. The other way round it would unlock 3.
void NextLevel() {
  User().SetUnlockLevelIndex(User().CurLevel() + 1);
  User().SetCurLevel(User().CurLevel() + 1);
}

TEST(InvariantWatch, BreaksWhatThePlayerWouldCallBrokenAndNothingElse) {
  // Some cases log an error or a warning on purpose. The echo setting outlives the world, so it is
  // put back at the end.
  engine::SetLogEcho(false);
  const auto nothing = [](WatchedGame&) {};
  const Case cases[] = {
      {"gold below zero", nothing, [](WatchedGame&) { User().SetGoldNum(-1); }, "gold is negative: -1"},
      {"the unlocked level lowered", [](WatchedGame&) { User().SetUnlockLevelIndex(5); },
       [](WatchedGame&) { User().SetUnlockLevelIndex(3); }, "the unlocked level went down from 5 to 3"},
      {"the current level past the unlocked one", nothing, [](WatchedGame&) { User().SetCurLevel(4); },
       "the current level 4 is past the unlocked level 1"},
      {"a change kept in memory only", nothing,
       [](WatchedGame&) { User().UserInfoData().musicValue = !User().UserInfoData().musicValue; },
       "the profile on disk differs from the one in memory"},
      {"gold out of nowhere", nothing, [](WatchedGame&) { User().AddGold(7); },
       "gold changed by 7 (0 to 7) with nothing to pay it"},
      {"an error line", nothing, [](WatchedGame&) { engine::LogError("Something went wrong"); },
       "an error line: Something went wrong"},
      {"a warning", nothing, [](WatchedGame&) { engine::LogWarning("Something looks odd"); }, nullptr},
      {"a win paid once", [](WatchedGame& g) { g.Win(4); },
       [](WatchedGame&) {
         // The gold and the next level change with no frame between them, so the watch sees both
         // at once, as the pay of one win.
         User().AddGold(4);
         NextLevel();
       },
       nullptr},
      {"a win paid six times over", [](WatchedGame& g) { g.Win(4); },
       [](WatchedGame&) {
         // 24 is six times the 4 collected, which the watch accepts as a multiplied pay; the 3 of
         // the next case falls short of it.
         User().AddGold(24);
         NextLevel();
       },
       nullptr},
      {"a win paid short", [](WatchedGame& g) { g.Win(4); },
       [](WatchedGame&) {
         User().AddGold(3);
         NextLevel();
       },
       "the win of level 1 paid 3 gold for 4 collected"},
      {"a win lost to a level chosen before its pay",
       [](WatchedGame& g) {
         // Level 3 must be unlocked, or choosing it would break the rule about the current and the
         // unlocked level instead of this one.
         User().SetUnlockLevelIndex(5);
         g.Win(4);
       },
       [](WatchedGame&) { User().SetCurLevel(3); }, "the win of level 1 was never paid: the current level became 3"},
      {"a win lost to a new run", [](WatchedGame& g) { g.Win(0); }, [](WatchedGame&) { SendLevelEvent("StarGame_"); },
       "the win of level 1 was never paid: a new run started first"},
      {"a win paid once, then again", [](WatchedGame& g) { g.Win(4); },
       [](WatchedGame& g) {
         User().AddGold(4);
         NextLevel();
         // These frames let the watch settle the first pay. Without them it would see a single
         // gain of 8 and could not tell a second payment.
         g.Play(0.1);
         User().AddGold(4);
       },
       "gold changed by 4 (4 to 8) with nothing to pay it"},
      {"a moving run under the shop",
       [](WatchedGame&) {
         GameManager::SetIsStart(true);
         GameManager::SetIsMove(true);
       },
       [](WatchedGame&) { UIManager::Instance().ShowPanel(PanelName::Shop, 0); },
       "the run moves on under ShopPanel, which takes every touch"},
      {"a held run under the shop", [](WatchedGame&) { GameManager::SetIsStart(true); },
       [](WatchedGame&) { UIManager::Instance().ShowPanel(PanelName::Shop, 0); }, nullptr},
      {"a run paused under the pause panel",
       [](WatchedGame&) {
         GameManager::SetIsStart(true);
         GameManager::SetIsMove(true);
       },
       [](WatchedGame&) { UIManager::Instance().ShowPanel(PanelName::Pause, 0); }, nullptr},
      {"a purchase paid once", WithGold, [](WatchedGame&) { Clothes().Buy(Rosa()); }, nullptr},
      {"a purchase paid twice", WithGold,
       [](WatchedGame&) {
         // Buy takes the price of 150 and the next line takes it again, so 300 gold go for an item
         // that costs 150.
         Clothes().Buy(Rosa());
         User().AddGold(-Rosa().price);
       },
       "with nothing to pay it"},
      {"an item owned for nothing", WithGold,
       [](WatchedGame&) {
         // Buying takes 150 and the next line gives it back: the item is owned while the gold
         // stands where it was.
         Clothes().Buy(Rosa());
         User().AddGold(Rosa().price);
       },
       "item 2001002 came to be owned for 0 gold, not its 150"},
      {"an item bought lost over a new start",
       [](WatchedGame& g) {
         WithGold(g);
         Clothes().Buy(Rosa());
       },
       [](WatchedGame& g) {
         // The save file goes before the new start, so the new world finds no clothes, while the
         // session facts still hold the purchase.
         std::filesystem::remove(g.data() / "GAMEDATA" / "ClothesInfo");
         g.Launch();
       },
       "item 2001002, bought before, is no longer owned"},
      {"an item bought kept over a new start",
       [](WatchedGame& g) {
         WithGold(g);
         Clothes().Buy(Rosa());
       },
       [](WatchedGame& g) { g.Launch(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game on an empty folder for each case, so no profile or purchase reaches the next one.
    WatchedGame game;
    ASSERT_EQ(game.Play(1), std::nullopt);
    c.before(game);
    ASSERT_EQ(game.Play(1), std::nullopt);
    c.act(game);
    // Long enough for the moving run under the shop to use up the time that a covered run is
    // allowed.
    const std::optional<std::string> broken = game.Play(1.5);
    if (!c.broken) {
      EXPECT_EQ(broken, std::nullopt);
    } else {
      ASSERT_TRUE(broken.has_value());
      EXPECT_NE(broken->find(c.broken), std::string::npos) << *broken;
    }
  }
  engine::SetLogEcho(true);
}

TEST(InvariantWatch, AMovingRunMayPassUnderAPopUpForAMomentOnly) {
  WatchedGame game;
  game.Play(1);
  GameManager::SetIsStart(true);
  GameManager::SetIsMove(true);
  UIManager::Instance().ShowPanel(PanelName::Shop, 0);
  // Stops just short of the limit. The two seconds after the panel is hidden would pass it at once
  // if the count went on instead of ending with the cover.
  EXPECT_EQ(game.Play(InvariantWatch::kCoveredRunSeconds - 0.1), std::nullopt) << "a revived run's panel fades out";
  UIManager::Instance().HidePanel(PanelName::Shop, false, 0);
  EXPECT_EQ(game.Play(2), std::nullopt) << "the cover is over";
}

TEST(InvariantWatch, TheShopsRewardIsPaidGold) {
  WatchedGame game;
  game.Play(1);
  UIManager::Instance().ShowPanel(PanelName::Shop, 0);
  game.Play(0.5);
  auto* shop = UIManager::Instance().GetPanelByName<ShopPanel>(PanelName::Shop);
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(engine::ui::QueueClick(game.world(), shop->FreeBtn()->object()).ok);
  // Played without the reply flag: the click alone must neither pay gold nor break anything.
  EXPECT_EQ(game.Play(1), std::nullopt);
  // The simulated host's advertisement ends and its reply pays the shop's gold.
  EXPECT_EQ(game.Play(3, true), std::nullopt);
  // The profile began with no gold, so the reward is all there is.
  EXPECT_EQ(User().GoldNum(), ShopPanel::kFreeGold);
}

TEST(InvariantWatch, TheShopsRewardMustComeFromTheShop) {
  WatchedGame game;
  game.Play(1);
  User().AddGold(ShopPanel::kFreeGold);
  // The same 100 gold and the same reply flag as a real reward, but the shop was never opened. The
  // flag alone must not excuse a gain.
  const std::optional<std::string> broken = game.Play(1, true);  // a reply that grants a reward
  ASSERT_TRUE(broken.has_value());
  EXPECT_NE(broken->find("gold changed by 100 (0 to 100) with nothing to pay it"), std::string::npos) << *broken;
}

TEST(InvariantWatch, ADeadEndIsThirtySecondsAwayFromPlay) {
  struct DeadEndCase {
    const char* name;
    std::function<void(WatchedGame&)> set;
    const char* broken;  // nullptr: in play all along
  };
  const DeadEndCase cases[] = {
      {"the idle main screen: its start button is ready", [](WatchedGame&) {}, nullptr},
      {"a run moving on", [](WatchedGame& g) { g.StartRun(); }, nullptr},
      {"the settings left open", [](WatchedGame&) { UIManager::Instance().ShowPanel(PanelName::Setting, 0); },
       "a dead end: no way back to play for 30 seconds of play (no run; shown: MainPanel, SettingPanel)"},
      {"a run that never advances",
       [](WatchedGame& g) {
         g.StartRun();
         // The run still counts as moving, so this case breaks only if the watch looks at progress
         // and not just at the flag.
         GameManager::Instance().SetMoveSpeed(0);
       },
       "a dead end: no way back to play for 30 seconds of play (the run moving; shown: MainPanel)"},
      {"a pause never left: game time stands, the seconds of play do not",
       [](WatchedGame& g) {
         g.StartRun();
         UIManager::Instance().ShowPanel(PanelName::Pause, 0);
       },
       "a dead end: no way back to play for 30 seconds of play (the run paused; shown: MainPanel, PausePanel)"},
  };
  for (const DeadEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedGame game;
    game.Play(1);
    c.set(game);
    // Stops a second short of the limit, and the two seconds that follow cross it. The message is
    // compared as a whole, so the state of the run and the panels shown must be right too.
    EXPECT_EQ(game.Play(InvariantWatch::kDeadEndSeconds - 1), std::nullopt);
    const std::optional<std::string> broken = game.Play(2);
    if (c.broken)
      EXPECT_EQ(broken, std::optional<std::string>(c.broken));
    else
      EXPECT_EQ(broken, std::nullopt);
  }
}

TEST(InvariantWatch, CountsWhatThePlayerSaw) {
  WatchedGame game;
  game.Play(1);
  UIManager::Instance().ShowPanel(PanelName::Setting, 0);
  // A win with no gold collected, and not paid yet, already counts as a win.
  game.Win(0);
  game.Play(1);
  EXPECT_EQ(game.figures().wins, 1);
  EXPECT_EQ(game.figures().panels, (std::set<std::string>{PanelName::Main, PanelName::Setting}));
}

}  // namespace
}  // namespace Orvane
