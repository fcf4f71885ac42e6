// The result screens on the start scene: the revive offer with its count-down and its pending
// advertisement, the failed panel, and the win panel's reward, paid once.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "orvane/core/save_const.h"
#include "orvane/core/util.h"
#include "orvane/data/user_info_data.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/player.h"
#include "orvane/tools/run_watch.h"
#include "orvane/ui/panels/revive_panel.h"
#include "orvane/ui/panels/win_panel.h"
#include "tests/orvane/ui/panels/screens_fixture.h"

namespace Orvane::ScreensTest {
namespace {

// Path of the count-down's digit. The object can be gone once the panel has closed, so the loops
// below look it up before reading its text.
constexpr const char* kLabel = "Canvas/RevivePanel/DownTime/DownTimeTXT";

/// Counts LEVEL_CHANGE posts.
class LevelChanges : public Subscriber {
 public:
  // Listens from construction to destruction. A test creates it after its setup, so that posts
  // made while the scene opens are not counted.
  LevelChanges() { EventBus::Instance().Register(*this); }
  // The object lives on a test's stack, so it has to leave the bus before it goes.
  ~LevelChanges() override { EventBus::Instance().UnRegister(*this); }
  // Kept in the order posted: a level advanced twice would show as two entries even if the final
  // level looked right.
  std::vector<int> got;
  void LevelChange(int level) { got.push_back(level); }

 protected:
  // Binds the member function to the event; the bus finds the handler through this table.
  void DeclareHandlers(HandlerTable& table) const override {
    table.On<&LevelChanges::LevelChange>(EventCMD::LEVEL_CHANGE);
  }
};

// ---- revive ---------------------------------------------------------------------------------

class RevivePanelTest : public ScreensTest {
 protected:
  // Each test starts with a real death on level 1 and the revive panel up. The clock is read last,
  // so the times below count from the panel and not from the run.
  void SetUp() override {
    Unlocked(2);  // the first level without its guide
    Open();
    DieOnLevelOne();
    started = world.time().time;
  }
  double SinceStart() const { return world.time().time - started; }
  // Runs to a moment on the panel's clock, not for a duration, so the frames that clicks and
  // replies took are already allowed for. The moment must lie ahead.
  void RunTo(double sinceStart) { Run(sinceStart - SinceStart()); }
  // Null while there is no field or the field has no role layer.
  Player* player() {
    GameLayer* field = GameManager::Instance().GameLayer();
    return field && field->RoleLayer() ? field->RoleLayer()->CurPlayer() : nullptr;
  }
  double started = 0;  // game time of the panel's first frame
};

TEST_F(RevivePanelTest, LeftAloneItCountsFiveToOneAndGivesUpAboutFiveSecondsLater) {
  // Starts with the value of the first frame; after that a value is added just when the text
  // changes, so a digit shown for a single frame is caught too.
  std::vector<std::string> seen{TextOf(kLabel)};
  // Ends when the panel closes. The six seconds are a stop for a count-down that does not end, one
  // second past the expected five.
  while (ui().IsPanelShow("RevivePanel") && SinceStart() < 6) {
    world.Frame(kFrame);
    if (At(kLabel) && TextOf(kLabel) != seen.back()) seen.push_back(TextOf(kLabel));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"5", "4", "3", "2", "1"}))
      << "5 from the first frame (never an empty ring), and no sixth value, even for a frame";
  // The tolerance is three frames.
  EXPECT_NEAR(SinceStart(), 5.0, 0.05);
  EXPECT_TRUE(ui().IsPanelShow("GameFailedPanel"));
  EXPECT_FALSE(GameManager::IsStart());
  EXPECT_EQ(Count("AddFirebaseEvent ReviveLevel_1"), 1);
}

TEST_F(RevivePanelTest, WhileTheAdvertisementPlaysTheCountDownNoLongerClosesThePanel) {
  RunTo(0.5);
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  EXPECT_EQ(Count("ShowRewardedAd"), 1);
  // The first click has been taken and its answer is pending; the refusal shows that a second tap
  // cannot ask for another advertisement.
  EXPECT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "is not interactable") << "one request";
  // Well past the five seconds after which the panel would have given up by itself.
  RunTo(7.5);
  EXPECT_TRUE(ui().IsPanelShow("RevivePanel"));
  EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
  // The click came at 0.5 s, inside the first second, so "5" is the value that must stay.
  EXPECT_EQ(TextOf(kLabel), "5") << "the stopped count-down's last \"0\" is not shown";
  EXPECT_TRUE(Active("Canvas/RevivePanel/CloseBtn")) << "the player can still leave";
  EXPECT_EQ(Count("ShowRewardedAd"), 1);
}

TEST_F(RevivePanelTest, ASuccessfulAdvertisementRevivesTheRunAndClosesThePanelHalfASecondLater) {
  // By 2.1 s the close button is out, which the click on it further down needs.
  RunTo(2.1);
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  // Plays the host's answer to the request: the ending _1 is a success, _0 a failure.
  Reply("ShowRewardedAd_1");
  EXPECT_TRUE(GameManager::IsStart());
  EXPECT_TRUE(GameManager::IsMove());
  ASSERT_FALSE(pauses.got.empty());
  // The last pause message must be the revival itself, since the game's objects hear of it that
  // way.
  EXPECT_EQ(pauses.got.back(), RoleState::Resurgence);
  auto* ads = At("Canvas/RevivePanel/AdsBtn")->GetComponent<engine::ui::Button>();
  // The component is switched off here, unlike the pending request, where the button merely stops
  // being interactable.
  EXPECT_FALSE(ads->enabled()) << "the button takes no more clicks";
  // The run goes on: giving up is no longer a way out.
  EXPECT_EQ(Click("Canvas/RevivePanel/CloseBtn"), "");
  // The close click got through but must not end the revived run or bring up the failed panel.
  EXPECT_TRUE(GameManager::IsStart());
  EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
  // With the frame of the close click this stays short of the half second; the 0.15 s that follow
  // go past it.
  Run(0.35);
  EXPECT_TRUE(ui().IsPanelShow("RevivePanel"));
  Run(0.15);
  EXPECT_FALSE(ui().IsPanelShow("RevivePanel"));
  EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
  EXPECT_TRUE(GameManager::Instance().ReviveCount()) << "the run's one revive is used";

  // A later death in the same run goes straight to the failed panel.
  ASSERT_NE(player(), nullptr);
  // Killed directly instead of waiting for another attack; the 3.1 s then cover the three seconds
  // between a death and its panel.
  player()->RoleDie();
  Run(3.1);
  EXPECT_TRUE(ui().IsPanelShow("GameFailedPanel"));
  EXPECT_FALSE(ui().IsPanelShow("RevivePanel"));
}

// A failed advertisement, as on the win panel, leaves the offer open: the close button shows at
// once, the advertisement button can be pressed again, and the count-down, stopped while the
// advertisement played, goes on from where it stood.
TEST_F(RevivePanelTest, AFailedAdvertisementOffersItAgainAndTheCountDownGoesOnFromWhereItStood) {
  RunTo(1.3);
  // 1.3 s in, the first second is used up and the second is running, so the digit is 4.
  EXPECT_EQ(TextOf(kLabel), "4");
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  EXPECT_FALSE(Active("Canvas/RevivePanel/CloseBtn"));
  // Read after the click's frame, which is when the count-down stopped.
  const double stopped = SinceStart();
  RunTo(3.3);  // the advertisement plays for two seconds
  Reply("ShowRewardedAd_0");
  // About two seconds here, so the panel is expected to give up near 7 s instead of 5.
  const double frozen = SinceStart() - stopped;
  // Before the request, at 1.3 s, the button was still hidden; the failure brings it out without
  // waiting for its usual time.
  EXPECT_TRUE(Active("Canvas/RevivePanel/CloseBtn")) << "at once";
  EXPECT_FALSE(GameManager::IsStart());
  EXPECT_TRUE(At("Canvas/RevivePanel/AdsBtn")->GetComponent<engine::ui::Button>()->interactable());
  // The list must begin with "4" again: the count-down neither starts over at 5 nor jumps by the
  // time the advertisement took.
  std::vector<std::string> seen{TextOf(kLabel)};
  while (ui().IsPanelShow("RevivePanel") && SinceStart() < 10) {
    world.Frame(kFrame);
    if (At(kLabel) && TextOf(kLabel) != seen.back()) seen.push_back(TextOf(kLabel));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"4", "3", "2", "1"}));
  EXPECT_NEAR(SinceStart(), 5.0 + frozen, 0.05) << "five seconds of count-down in all";
  EXPECT_TRUE(ui().IsPanelShow("GameFailedPanel"));
  // The failure makes the button usable but does not send a new request by itself.
  EXPECT_EQ(Count("ShowRewardedAd"), 1);
}

TEST_F(RevivePanelTest, AfterAFailedAdvertisementASecondOneCanStillRevive) {
  RunTo(0.5);
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  Reply("ShowRewardedAd_0");
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  EXPECT_EQ(Count("ShowRewardedAd"), 2);
  // Three seconds beyond the normal end: the second request has to stop the count-down just as the
  // first did.
  RunTo(8);
  EXPECT_TRUE(ui().IsPanelShow("RevivePanel")) << "waiting for the second one";
  Reply("ShowRewardedAd_1");
  EXPECT_TRUE(GameManager::IsStart());
  Run(0.6);
  EXPECT_FALSE(ui().IsPanelShow("RevivePanel"));
  EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
}

TEST_F(RevivePanelTest, AnOutcomeArrivingAfterThePanelHasGoneDoesNothing) {
  RunTo(2.1);
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  // Leaving while the request is pending gives up the run, and the answer is still on its way.
  ASSERT_EQ(Click("Canvas/RevivePanel/CloseBtn"), "");
  EXPECT_TRUE(ui().IsPanelShow("GameFailedPanel"));
  // Taken just before the late answer, so any message it caused would raise the number.
  const std::size_t pausesBefore = pauses.got.size();
  // The answer finds no panel to receive it, and that must not be logged as an error.
  engine::LogCapture log;
  Reply("ShowRewardedAd_1");
  EXPECT_FALSE(GameManager::IsStart());
  EXPECT_FALSE(GameManager::IsMove());
  EXPECT_EQ(pauses.got.size(), pausesBefore) << "no revival";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  // The late answer must not disturb the failed panel either: it still goes after its three
  // seconds, to the idle main screen.
  Run(3.1);
  EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
  EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn"));
}

// A pop-up that was open when the revive panel came (the buttons no longer open one then, but
// the rule does not rest on them) does not come back over the revived run: its full-screen
// shade would keep every touch from the game.
TEST_F(ScreensTest, NothingTheRevivePanelCoveredComesBackOverTheRevivedRun) {
  Unlocked(2);
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  while (GameManager::IsStart() && world.time().time < 12) world.Frame(kFrame);
  ASSERT_FALSE(GameManager::IsStart()) << "caught by the attack";
  // Opened in the three seconds between the death and the revive panel, so the revive panel comes
  // up over it.
  ui().ShowPanel("SettingPanel", 0);
  ASSERT_TRUE(RunUntilActive("Canvas/RevivePanel", 3.1));
  world.Frame(kFrame);
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  Reply("ShowRewardedAd_1");
  ASSERT_TRUE(GameManager::IsStart());
  // Past the half second after which the revived panel closes, the moment at which a covered
  // pop-up would come back.
  Run(0.6);
  EXPECT_FALSE(ui().IsPanelShow("RevivePanel"));
  EXPECT_FALSE(ui().IsPanelShow("SettingPanel"));
  // An empty list shows that the covered panel was dropped and not merely left hidden.
  EXPECT_TRUE(ui().PopList().empty());
  // Holding the finger stops a moving run, so IsMove turning false proves that nothing on the
  // screen took the touch.
  Touch(true);
  EXPECT_FALSE(GameManager::IsMove()) << "the touch reached the game";
}

// ---- failed ---------------------------------------------------------------------------------

TEST_F(ScreensTest, TheFailedPanelPreparesTheSameLevelAgainAndGoesAfterThreeSeconds) {
  // Level 2 is played with level 3 unlocked, so a panel that prepared the newest level instead of
  // the failed one would be noticed.
  UserManager::Instance().SetUnlockLevelIndex(3);
  UserManager::Instance().SetCurLevel(2);
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  Run(0.5);
  GameManager::isStart = false;  // as a death leaves it
  // There must be gold from the half second of play, or the check for 0 below would prove nothing.
  ASSERT_GT(GameManager::Instance().LevelGetGoleNum(), 0);
  ui().ShowPanel("GameFailedPanel", 0);
  world.Frame(kFrame);
  EXPECT_EQ(Count("AddFirebaseEvent FailedLevel_2"), 1);
  EXPECT_FALSE(GameManager::IsMove());
  EXPECT_EQ(GameManager::Instance().LevelGetGoleNum(), 0) << "a new attempt";
  EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn"));
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
  // With the panel's first frame this makes about 2.92 s, just short of three; the next 0.15 s go
  // past them.
  Run(2.9);
  EXPECT_TRUE(ui().IsPanelShow("GameFailedPanel"));
  Run(0.15);
  EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
  EXPECT_TRUE(ui().PopList().empty());
}

// A player who has seen enough: a tap anywhere on the failed panel (its card, the shade around
// it) or the back key closes it at once, to the idle main screen with the level prepared.
TEST_F(ScreensTest, ATapOrTheBackKeyClosesTheFailedPanelAtOnce) {
  UserManager::Instance().SetUnlockLevelIndex(3);
  UserManager::Instance().SetCurLevel(2);
  Open();
  // Each way returns "" when it was carried out. The tap on the card can report why it failed; the
  // other two send raw input and have nothing to report.
  const std::vector<std::pair<const char*, std::function<std::string()>>> ways = {
      {"a tap on the card", [&] { return Click("Canvas/GameFailedPanel/Card"); }},
      {"a tap beside it",
       [&] {
         // Press and lift go into the same frame, which makes a complete tap.
         for (auto phase : {engine::PointerPhase::Down, engine::PointerPhase::Up})
           world.input().QueuePointer({phase, {60, 200}, 1});  // the shade, well away from the card
         world.Frame(kFrame);
         return std::string();
       }},
      {"the back key", [&] {
         world.input().PressKey(engine::Key::Escape);
         world.Frame(kFrame);
         return std::string();
       }}};
  // The passes share one world, so each also relies on the one before: if closing the panel had
  // not left an idle main screen, the next start click would fail.
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
    Run(0.5);
    GameManager::isStart = false;  // as a death leaves it
    ui().ShowPanel("GameFailedPanel", 0);
    // Far from the three seconds after which the panel goes by itself, so it is the tap or the key
    // that closes it.
    Run(0.5);
    ASSERT_EQ(way(), "");
    EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
    EXPECT_TRUE(ui().PopList().empty());
    EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn"));
    EXPECT_FALSE(GameManager::IsStart()) << "back to the main screen, no run started";
    EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
  }
  // One report for each of the three passes: closing early neither drops the report nor repeats
  // it.
  EXPECT_EQ(Count("AddFirebaseEvent FailedLevel_2"), 3);
}

// The back key in the very frame the panel comes up (its count-down ran out as Esc was pressed)
// closes it before its first frame: it still reports the failure and prepares the new attempt,
// and the main screen is idle, where it had stayed in its running look with no run.
TEST_F(ScreensTest, TheFailedPanelClosedBeforeItsFirstFramePreparesTheAttemptAllTheSame) {
  Unlocked(2);
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  Run(0.5);
  GameManager::isStart = false;
  // No frame runs between showing and closing, so nothing that the panel does in its first frame
  // has happened yet.
  ui().ShowPanel("GameFailedPanel", 0);
  ui().Back();  // as the back key does later in that frame
  world.Frame(kFrame);
  EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
  EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn")) << "the idle main screen";
  EXPECT_FALSE(Active("Canvas/MainPanel/PauseBtn"));
  EXPECT_EQ(Count("AddFirebaseEvent FailedLevel_1"), 1);
  // The attempt really was prepared: the start button takes the click and a run begins.
  EXPECT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  EXPECT_TRUE(GameManager::IsStart());
}

TEST_F(ScreensTest, TheFailedPanelsRetryStartsTheSameLevelAtOnce) {
  UserManager::Instance().SetUnlockLevelIndex(3);
  UserManager::Instance().SetCurLevel(2);
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  Run(0.5);
  GameManager::isStart = false;
  ui().ShowPanel("GameFailedPanel", 0);
  world.Frame(kFrame);
  EXPECT_TRUE(Active("Canvas/GameFailedPanel/RetryBtn"));
  // Unlike a tap elsewhere on the panel, which leads to the idle screen, this one goes straight
  // into a run.
  ASSERT_EQ(Click("Canvas/GameFailedPanel/RetryBtn"), "");
  EXPECT_FALSE(ui().IsPanelShow("GameFailedPanel"));
  EXPECT_TRUE(GameManager::IsStart());
  EXPECT_TRUE(GameManager::IsMove());
  EXPECT_EQ(GameManager::Instance().LevelGetGoleNum(), 0) << "a new attempt";
  EXPECT_FALSE(Active("Canvas/MainPanel/StartBtn"));
  EXPECT_TRUE(Active("Canvas/MainPanel/PauseBtn"));
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
  // One for the first start and one for the retry, which counts as a start of its own.
  EXPECT_EQ(Count("AddFirebaseEvent StarGame_2"), 2);
  EXPECT_TRUE(RunUntilActive("Canvas/WinPanel", 7.5)) << "the fixture's level 2 is won in 4 s, its panel 3 s later";
}

// ---- win ------------------------------------------------------------------------------------

class WinPanelTest : public ScreensTest {
 protected:
  /// The win panel of level `cur` (unlocked up to `unlocked`) after a run that collected `gold`.
  void Win(int cur, int unlocked, int gold) {
    // The pop-up that the covering case among the rewards puts over the win panel.
    Stub("Cover");
    UserManager::Instance().SetUnlockLevelIndex(unlocked);
    UserManager::Instance().SetCurLevel(cur);
    // Starting from 100 makes a payment visible as a difference and shows that the purse is added
    // to, not overwritten.
    UserManager::Instance().SetGoldNum(100);
    Open();
    // No run is played; its gold is written in directly, so a test can choose the amount.
    GameManager::Instance().SetLevelGetGoleNum(gold);
    ui().ShowPanel("WinPanel", 0);
    world.Frame(kFrame);
    shownAt = world.time().time;
  }
  int Gold() { return UserManager::Instance().GoldNum(); }
  double shownAt = 0;
};

TEST_F(WinPanelTest, WithGoldTheAdvertisementOffersSixTimesAndTheNextButtonComesAfterThreeSeconds) {
  Win(1, 1, 4);
  EXPECT_EQ(Count("AddFirebaseEvent WinLevel_1"), 1);
  EXPECT_TRUE(Active("Canvas/WinPanel/AdsNextBtn"));
  // 4 gold times six is 24; the next button below pays the plain 4.
  EXPECT_EQ(TextOf("Canvas/WinPanel/AdsNextBtn/GoldNumTXT"), "24");
  EXPECT_EQ(TextOf("Canvas/WinPanel/NextBtn/GoldNumTXT"), "4");
  EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn")) << "the main screen is idle behind it";
  // Just short of the three seconds; the further 0.15 s pass them.
  Run(2.9);
  EXPECT_FALSE(Active("Canvas/WinPanel/NextBtn"));
  Run(0.15);
  EXPECT_TRUE(Active("Canvas/WinPanel/NextBtn"));
}

TEST_F(WinPanelTest, WithoutGoldOnlyTheNextButtonShowsAtOnce) {
  // With nothing collected there is nothing to multiply, so the advertisement is not offered and
  // the next button need not wait.
  Win(1, 1, 0);
  EXPECT_FALSE(Active("Canvas/WinPanel/AdsNextBtn"));
  EXPECT_TRUE(Active("Canvas/WinPanel/NextBtn"));
  EXPECT_EQ(TextOf("Canvas/WinPanel/NextBtn/GoldNumTXT"), "0");
  engine::LogCapture log;
  ASSERT_EQ(Click("Canvas/WinPanel/NextBtn"), "");
  // Still the 100 from the setup: the level advances although nothing is paid.
  EXPECT_EQ(Gold(), 100);
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
}

struct GoldTakenCase {
  int level, gold;
  const char* text;
};
class WinPanelGoldTakenTest : public WinPanelTest, public ::testing::WithParamInterface<GoldTakenCase> {};

TEST_P(WinPanelGoldTakenTest, ItReadsTheGoldTakenOfTheGoldTheLevelPlaced) {
  // The level is passed as both current and unlocked, so the case past the last track, 57, is a
  // level the player has reached.
  Win(GetParam().level, GetParam().level, GetParam().gold);
  EXPECT_EQ(TextOf("Canvas/WinPanel/GoldTakenTXT"), GetParam().text);
}

// The game fixture's levels place 5 (level 1), 3 (level 2) and 1 (level 50) gold items; a level
// past the last plays level 50's track.
INSTANTIATE_TEST_SUITE_P(Levels, WinPanelGoldTakenTest,
                         ::testing::Values(GoldTakenCase{1, 5, "5 of 5"}, GoldTakenCase{1, 0, "0 of 5"},
                                           GoldTakenCase{2, 2, "2 of 3"}, GoldTakenCase{57, 1, "1 of 1"}));

// One way through the win panel and what it must pay in all. A failed ASSERT inside `play` ends
// just that function, and the shared checks still run after it.
struct RewardCase {
  const char* name;
  void (*play)(WinPanelTest&);
  int gold;  // paid
};

class WinPanelRewardTest : public WinPanelTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(WinPanelRewardTest, TheRewardIsPaidAndTheLevelAdvancedExactlyOnce) {
  // The same win for every way: 4 gold, so 4 is the plain reward and 24 the one with the
  // advertisement.
  Win(1, 1, 4);
  // Created after the setup, so it hears just what the reward causes.
  LevelChanges levels;
  GetParam().play(*this);
  // A few frames for the panel to finish closing before the totals are read.
  Run(0.1);
  EXPECT_EQ(Gold(), 100 + GetParam().gold);
  EXPECT_EQ(levels.got, std::vector<int>{2});
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
  EXPECT_EQ(UserManager::Instance().UnlockLevelIndex(), 2);
  EXPECT_FALSE(ui().IsPanelShow("WinPanel"));
  // A panel closed before its three seconds are over must cancel the timer for the next button,
  // which would otherwise fire for a panel that is gone.
  EXPECT_FALSE(TimerTagPending("ShowNextButtonVPInvoke")) << "no reveal left behind";
  // What the main screen and the disk say.
  EXPECT_EQ(TextOf("Canvas/MainPanel/Level/LevelNumTXT"), "2");
  EXPECT_EQ(TextOf("Canvas/MainPanel/Gold/GoldNumTXT"), std::to_string(100 + GetParam().gold));
  // Read back from the save itself, since the values in memory would be right even if nothing had
  // been written.
  const std::optional<UserInfoData> saved = Util::ReadData<UserInfoData>(SaveConst::USER_DATA);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->goldNum, 100 + GetParam().gold);
  EXPECT_EQ(saved->curLevel, 2);
  EXPECT_EQ(saved->unlockLevelIndex, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, WinPanelRewardTest,
                         ::testing::Values(RewardCase{"NextButton",
                                                      [](WinPanelTest& t) {
                                                        t.Run(3.1);
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/NextBtn"), "");
                                                      },
                                                      4},
                                           RewardCase{"AdvertisementBeforeTheNextButton",
                                                      [](WinPanelTest& t) {
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/AdsNextBtn"), "");
                                                        t.Reply("ShowRewardedAd_1");
                                                        // The same answer once more: the purse must end at
                                                        // 124, not 148, and the level at 2, not 3.
                                                        t.Reply("ShowRewardedAd_1");
                                                      },
                                                      24},
                                           RewardCase{"FailedAdvertisementThenNextButton",
                                                      [](WinPanelTest& t) {
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/AdsNextBtn"), "");
                                                        // A failed advertisement pays nothing and must not
                                                        // use up the reward, which the next button then pays
                                                        // in full.
                                                        t.Reply("ShowRewardedAd_0");
                                                        EXPECT_TRUE(t.Active("Canvas/WinPanel/AdsNextBtn"))
                                                            << "both stay usable";
                                                        t.Run(3.1);
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/NextBtn"), "");
                                                      },
                                                      4},
                                           RewardCase{"NextButtonWhileTheAdvertisementPlays",
                                                      [](WinPanelTest& t) {
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/AdsNextBtn"), "");
                                                        // The advertisement is still unanswered, yet the
                                                        // next button appears on time and pays the plain 4.
                                                        t.Run(3.1);
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/NextBtn"), "");
                                                        t.Reply("ShowRewardedAd_1");  // the panel is gone: nothing more
                                                      },
                                                      4},
                                           RewardCase{"AdvertisementWhileAnotherPopUpCoversThePanel",
                                                      [](WinPanelTest& t) {
                                                        // Covered, the panel is hidden and cannot close itself: it
                                                        // comes back paid.
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/AdsNextBtn"), "");
                                                        t.ui().ShowPanel("Cover", 0);
                                                        // Arrives while the win panel is hidden, so the
                                                        // payment cannot depend on the panel being visible.
                                                        t.Reply("ShowRewardedAd_1");
                                                        t.ui().HidePanel("Cover", true, 0);
                                                        ASSERT_TRUE(t.ui().IsPanelShow("WinPanel"));
                                                        // The whole offer is gone through again on the panel
                                                        // that has already paid; the totals must stay at one
                                                        // reward and one level.
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/AdsNextBtn"), "");
                                                        t.Reply("ShowRewardedAd_1");
                                                        // Hidden by the test, as the shared checks expect
                                                        // the panel to be gone.
                                                        t.ui().HidePanel("WinPanel", true, 0);
                                                      },
                                                      24},
                                           RewardCase{"NextButtonAndAdvertisementInOneFrame",
                                                      [](WinPanelTest& t) {
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/AdsNextBtn"), "");
                                                        t.Run(3.1);
                                                        // Posted without running a frame, so the answer and
                                                        // the click below are handled in the same one. The
                                                        // answer pays 24, and the click must then add
                                                        // neither its 4 nor a second level.
                                                        t.world.inbox().Post(
                                                            {"SDKManager", "FormAndroid", "ShowRewardedAd_1"});
                                                        ASSERT_EQ(t.Click("Canvas/WinPanel/NextBtn"), "");
                                                      },
                                                      24}),  // the reply comes first in the frame
                         [](const ::testing::TestParamInfo<RewardCase>& i) { return std::string(i.param.name); });

// The current and the unlocked level before the win, and the same pair after the next button.
struct UnlockCase {
  int cur, unlocked;
  int nextCur, nextUnlocked;
};

class WinPanelUnlockTest : public WinPanelTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(WinPanelUnlockTest, TheNextLevelBecomesCurrentAndUnlockedWhenItWasNot) {
  const UnlockCase& c = GetParam();
  // With no gold the next button is there at once, so the test need not wait for it.
  Win(c.cur, c.unlocked, 0);
  // Checked before the click, while the won level is still the current one.
  EXPECT_EQ(Count("AddFirebaseEvent WinLevel_" + std::to_string(c.cur)), 1) << "the level just won";
  ASSERT_EQ(Click("Canvas/WinPanel/NextBtn"), "");
  EXPECT_EQ(UserManager::Instance().CurLevel(), c.nextCur);
  EXPECT_EQ(UserManager::Instance().UnlockLevelIndex(), c.nextUnlocked);
  EXPECT_FALSE(GameManager::IsStart()) << "a run of it is prepared, not started";
}

// 5 of 5 unlocks level 6. Replaying 3 with 6 unlocked moves on to 4 and leaves 6 alone. 50 goes on
// to 51 although the tracks end there. The largest int stays where it is, as adding one would
// overflow.
INSTANTIATE_TEST_SUITE_P(Levels, WinPanelUnlockTest,
                         ::testing::Values(UnlockCase{5, 5, 6, 6}, UnlockCase{3, 6, 4, 6}, UnlockCase{50, 50, 51, 51},
                                           UnlockCase{2147483647, 2147483647, 2147483647, 2147483647}));

}  // namespace
}  // namespace Orvane::ScreensTest
