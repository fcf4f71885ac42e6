// The pause and the quit question on the start scene: what the back key does at each moment of
// a run, game time standing still under the pause panel (the run, the attack, the result still
// to come), what its buttons do, the host's pause request, and the question before quitting.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/input/input.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/player.h"
#include "orvane/ui/panels/main_panel.h"
#include "tests/orvane/ui/panels/screens_fixture.h"

namespace Orvane::ScreensTest {
namespace {

// The members are public because the lambdas in kMoments and the free function PlayedWithAPause
// drive a fixture from outside the class.
class PauseTest : public ScreensTest {
 public:
  MainPanel& main() { return *ui().GetPanelByName<MainPanel>("MainPanel"); }
  // Presses the key and runs one frame, so the key has been handled when this returns. Outside a
  // pause that frame also moves game time on by 1/60 s.
  void Key(engine::Key key) {
    world.input().PressKey(key);
    world.Frame(kFrame);
  }
  void Esc() { Key(engine::Key::Escape); }
  /// `n` frames of 1/60 s, whatever the time scale (World::RunFor stands still while paused).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  // The track moves under the character, so x falls as the run goes on: 0 at the start of a
  // prepared level, below -21.5 in the shelter. The scene must be open.
  float TrackX() { return world.Find("LayerList")->Find("BarrierLayer")->transform().localPosition().x; }
  // Null while there is no field or the field has no role layer.
  Player* player() {
    GameLayer* field = GameManager::Instance().GameLayer();
    return field && field->RoleLayer() ? field->RoleLayer()->CurPlayer() : nullptr;
  }
  bool Paused() { return ui().IsPanelShow("PausePanel"); }
  /// Frames until `done`, at most `seconds` of game time; false when it never came.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    // The limit is game time, which stands still under the pause panel. Call this with time
    // running: paused, neither the limit nor a condition that needs game time would come.
    const double end = world.time().time + seconds;
    while (!done()) {
      // The condition is tested before the limit, so one that came true in the last allowed frame
      // still counts.
      if (world.time().time >= end) return false;
      world.Frame(kFrame);
    }
    return true;
  }
  /// Level 1 with level 2 unlocked (no guide), started; the finger held once the character is
  /// in the shelter, as the reference player holds.
  void StartLevelOne() {
    Unlocked(2);
    Open();
    // Click returns "" when the click reached its target and otherwise the reason it did not. A
    // failed ASSERT in a helper leaves just the helper, so a caller that must stop has to ask
    // HasFatalFailure itself.
    ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  }
  void HoldInTheShelter() {
    // The touch has to wait for this point: holding the finger stops the run where it is, and
    // short of the shelter the attack would catch the character.
    ASSERT_TRUE(RunUntil([&] { return TrackX() < -21.5f; }, 6)) << "the character reaches the shelter";
    Touch(true);
  }
};

// ---- the back key, moment by moment -----------------------------------------------------------

struct Moment {
  // Also becomes the test's name with everything but letters and digits dropped, so two moments
  // must still differ after that.
  const char* name;
  // Brings a fresh fixture to the moment, up to but not including the key press under test.
  std::function<void(PauseTest&)> reach;
  const char* shows;  // the panel the back key brings up there, "" for none
  // Compared just when `shows` is "PausePanel".
  bool leaveButtons;  // the pause panel offers Restart and Home
  // May be empty. It runs last and may press further keys.
  std::function<void(PauseTest&)> check;  // what else holds after the key
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Moment& m) { return out << m.name; }

class BackKeyAt : public PauseTest, public ::testing::WithParamInterface<Moment> {};

const Moment kMoments[] = {
    {"the idle main screen", [](PauseTest& t) { t.Open(); }, "QuitPanel", false, {}},
    {"a moving run", [](PauseTest& t) { t.StartLevelOne(); }, "PausePanel", true, {}},
    {"a run held in the shelter",
     [](PauseTest& t) {
       t.StartLevelOne();
       t.HoldInTheShelter();
     },
     "PausePanel",
     true,
     {}},
    {"the first level's guide holding the run",
     [](PauseTest& t) {
       // Opened without unlocking level 2, unlike StartLevelOne, so the first level still brings
       // its guide.
       t.Open();
       ASSERT_EQ(t.Click("Canvas/MainPanel/StartBtn"), "");
       ASSERT_TRUE(t.RunUntil([&] { return t.ui().IsPanelShow("GuidePanel"); }, 6));
     },
     "PausePanel", true,
     [](PauseTest& t) { EXPECT_TRUE(t.ui().IsPanelShow("GuidePanel")) << "still under the pause"; }},
    {"the 3 s after a death",
     [](PauseTest& t) {
       t.StartLevelOne();
       // No finger is held, so the attack ends the run. The revive panel follows 3 s later, and
       // the key under test falls into that gap.
       ASSERT_TRUE(t.RunUntil([] { return !GameManager::IsStart(); }, 12)) << "caught by the attack";
     },
     "PausePanel",
     false,
     {}},
    {"the 3 s after the end",
     [](PauseTest& t) {
       // Set before StartLevelOne, whose click on the start button then starts level 2 in spite of
       // the helper's name.
       UserManager::Instance().SetCurLevel(2);
       t.StartLevelOne();
       ASSERT_TRUE(t.RunUntil([] { return !GameManager::IsStart(); }, 8)) << "level 2 has no attack";
     },
     "PausePanel",
     false,
     {}},
    {"the failed panel",
     [](PauseTest& t) {
       t.StartLevelOne();
       // Clearing the flag and showing the panel directly skips the attack, the 3 s wait and the
       // revive offer.
       GameManager::isStart = false;  // as a death leaves it
       t.ui().ShowPanel("GameFailedPanel", 0);
       t.world.Frame(kFrame);
     },
     "", false,
     [](PauseTest& t) {
       EXPECT_FALSE(t.ui().IsPanelShow("GameFailedPanel")) << "skipped, as a tap skips it";
       EXPECT_TRUE(t.Active("Canvas/MainPanel/StartBtn"));
       // A second press: the first closed the failed panel, and the shared checks have already
       // seen that it did not bring up the quit question as well.
       t.Esc();
       EXPECT_TRUE(t.ui().IsPanelShow("QuitPanel")) << "a late Esc asks before quitting";
       EXPECT_FALSE(t.world.platform().quitRequested);
     }},
    {"the quit question",
     [](PauseTest& t) {
       t.Open();
       // This press opens the question; the one the test makes afterwards answers it.
       t.Esc();
       ASSERT_TRUE(t.ui().IsPanelShow("QuitPanel"));
     },
     "", false, [](PauseTest& t) { EXPECT_FALSE(t.world.platform().quitRequested) << "the key is No"; }},
    {"the pause panel",
     [](PauseTest& t) {
       t.StartLevelOne();
       t.Esc();
       ASSERT_TRUE(t.Paused());
     },
     "", false,
     [](PauseTest& t) {
       EXPECT_TRUE(GameManager::IsMove());
       EXPECT_FLOAT_EQ(t.world.time().timeScale, 1) << "the key is Resume";
     }},
};

TEST_P(BackKeyAt, DoesWhatAPlayerExpects) {
  const Moment& m = GetParam();
  m.reach(*this);
  // A failed ASSERT inside `reach` ends just that lambda. Without this check the key would be
  // pressed at the wrong moment and hide the real failure behind others.
  if (HasFatalFailure()) return;
  Esc();
  // Both panels are checked every time: for "QuitPanel" the pause panel must be absent, and for ""
  // both must be.
  for (const char* panel : {"PausePanel", "QuitPanel"})
    EXPECT_EQ(ui().IsPanelShow(panel), std::string(m.shows) == panel) << panel;
  EXPECT_FALSE(world.platform().quitRequested) << "the back key never quits the game by itself";
  if (std::string(m.shows) == "PausePanel") {
    // During a run Restart and Home are offered; once the run is over and its result is still to
    // come they are hidden, and Resume is the one way on.
    EXPECT_EQ(Active("Canvas/PausePanel/RestartBtn"), m.leaveButtons);
    EXPECT_EQ(Active("Canvas/PausePanel/HomeBtn"), m.leaveButtons);
    EXPECT_TRUE(Active("Canvas/PausePanel/ResumeBtn"));
    EXPECT_FLOAT_EQ(world.time().timeScale, 0);
  }
  if (m.check) m.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Moments, BackKeyAt, ::testing::ValuesIn(kMoments), [](const auto& info) {
  std::string name;
  // GoogleTest accepts no spaces or punctuation in a parameter name: "the 3 s after a death"
  // becomes "the3safteradeath".
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

// ---- time under the pause ---------------------------------------------------------------------

struct RunEnd {
  // Counted from the moment the start click returned, not from the opening of the world.
  double time;  // game time of the death
  float trackX;
};

// Level 1 played without a touch, paused `pauseAt` seconds in for 10 s of frames (none: not
// paused): where and when the attack caught the character.
RunEnd PlayedWithAPause(std::optional<double> pauseAt) {
  // A fixture built by hand lets one test play several sessions one after the other. GoogleTest
  // does not call SetUp or TearDown on it, and TestBody is defined just because it is pure
  // virtual.
  struct Session : PauseTest {
    void TestBody() override {}
  } t;
  t.StartLevelOne();
  const double start = t.world.time().time;
  if (pauseAt) {
    t.Run(*pauseAt);
    t.Esc();
    // The function returns a value, so the ASSERT macros, which need a void function, cannot be
    // used here.
    EXPECT_TRUE(t.Paused());
    const float x = t.TrackX();
    const double now = t.world.time().time;
    // Counted in frames, 600 at 1/60 s for ten seconds, because a wait in game time would not
    // advance here.
    t.Frames(600);
    EXPECT_EQ(t.TrackX(), x) << "the track stands";
    EXPECT_EQ(t.world.time().time, now) << "game time stands";
    EXPECT_TRUE(GameManager::IsStart());
    EXPECT_EQ(t.Click("Canvas/PausePanel/ResumeBtn"), "");
  }
  EXPECT_TRUE(t.RunUntil([] { return !GameManager::IsStart(); }, 12));
  return {t.world.time().time - start, t.TrackX()};
}

TEST(PauseTime, ARunPausedAnywhereEndsWhereAndWhenItWouldHave) {
  const RunEnd plain = PlayedWithAPause(std::nullopt);
  // Before the cue, between the cue and the attack (the boss out), and a frame before the beam.
  for (double at : {1.0, 3.0, 5.6}) {
    const RunEnd paused = PlayedWithAPause(at);
    // A single frame lost or gained by pausing would show as about 0.017 s, far above the
    // tolerance.
    EXPECT_NEAR(paused.time, plain.time, 1e-9) << "paused at " << at;
    EXPECT_EQ(paused.trackX, plain.trackX) << "paused at " << at;
  }
}

TEST_F(PauseTest, TheResultToComeWaitsForThePauseAndOnlyResumeIsOffered) {
  StartLevelOne();
  ASSERT_TRUE(RunUntil([] { return !GameManager::IsStart(); }, 12));
  const double died = world.time().time;
  // One of the three seconds is spent before the pause, so two must remain after it: resuming must
  // neither start the wait again nor show the panel at once.
  Run(1);
  ASSERT_EQ(Click("Canvas/MainPanel/PauseBtn"), "") << "the pause button stays in the 3 s";
  ASSERT_TRUE(Paused());
  // Any answer but "" means the click did not get through.
  EXPECT_NE(Click("Canvas/PausePanel/HomeBtn"), "") << "not offered: it would throw the revive offer away";
  Frames(600);
  EXPECT_FALSE(ui().IsPanelShow("RevivePanel")) << "ten seconds later, still paused";
  EXPECT_EQ(Click("Canvas/PausePanel/ResumeBtn"), "");
  ASSERT_TRUE(RunUntilActive("Canvas/RevivePanel", 3));
  EXPECT_NEAR(world.time().time - died, 3, 0.05) << "three seconds of game time after the death";
}

TEST_F(PauseTest, AWinStillComesAndIsPaidAfterAPauseAtTheEnd) {
  UserManager::Instance().SetCurLevel(2);
  StartLevelOne();
  ASSERT_TRUE(RunUntil([] { return !GameManager::IsStart(); }, 8));
  // Read before the pause and compared with the purse after the win, which shows that the run's
  // gold is paid once and in full.
  const int gold = GameManager::Instance().LevelGetGoleNum();
  ASSERT_GT(gold, 0);
  Esc();
  ASSERT_TRUE(Paused());
  EXPECT_FALSE(Active("Canvas/PausePanel/RestartBtn"));
  // Five seconds of frames, more than the 3 s to the win panel, so a timer that ignored the pause
  // would have fired by now.
  Frames(300);
  Esc();  // resumed
  ASSERT_TRUE(RunUntilActive("Canvas/WinPanel", 3.1));
  // A second wait: after a run with gold the next button appears three seconds after the panel
  // itself.
  ASSERT_TRUE(RunUntilActive("Canvas/WinPanel/NextBtn", 3.1));
  ASSERT_EQ(Click("Canvas/WinPanel/NextBtn"), "");
  EXPECT_EQ(UserManager::Instance().GoldNum(), gold);
  EXPECT_EQ(UserManager::Instance().CurLevel(), 3);
}

// The run goes on as the pause found it: held in the shelter it stays held, whether the finger
// was lifted under the pause panel or lifted by the host as it asked for the pause (the window
// losing its focus), and the character lives through the attack.
class HeldThroughAPause : public PauseTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldThroughAPause, StaysHeldAndLivesThroughTheAttack) {
  const bool byTheHost = GetParam();
  StartLevelOne();
  HoldInTheShelter();
  ASSERT_FALSE(GameManager::IsMove());
  // The pause has to fall inside the attack, where a character that lost its hold would be caught.
  ASSERT_TRUE(RunUntil([&] { return player()->IsBossAttacking(); }, 6));
  const float heldAt = TrackX();
  if (byTheHost) {
    // The lift is queued over no widget, where the game itself would take it, and no frame runs
    // before Key, so lift and pause request are handled together.
    const auto free = engine::ui::EventSystem::Of(world).FindUncoveredPoint();
    world.input().QueuePointer({engine::PointerPhase::Up, *free, 0});  // in the pause's frame
    Key(engine::Key::Pause);
  } else {
    Esc();
    world.input().QueuePointer({engine::PointerPhase::Up, {540, 1700}, 0});  // under the pause panel
    world.Frame(kFrame);
  }
  ASSERT_TRUE(Paused());
  EXPECT_FALSE(GameManager::IsMove());
  Frames(120);
  ASSERT_EQ(Click("Canvas/PausePanel/ResumeBtn"), "");
  // A second of play after the resume: had the lift counted, the track would have left heldAt by
  // now.
  Run(1);
  EXPECT_FALSE(GameManager::IsMove()) << "still held after the resume";
  EXPECT_EQ(TrackX(), heldAt);
  ASSERT_TRUE(RunUntil([&] { return !player()->IsBossAttacking(); }, 4));
  EXPECT_TRUE(GameManager::IsStart()) << "the character lived through the attack";
  // The finger is already up, so a new press is needed before there can be a lift that the game
  // sees.
  Touch(true);
  Touch(false);
  Run(0.5);
  EXPECT_LT(TrackX(), heldAt) << "a lift moves it on";
}

INSTANTIATE_TEST_SUITE_P(Lifts, HeldThroughAPause, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByTheHostsPause" : "UnderThePausePanel"; });

TEST_F(PauseTest, SlowMotionIsKeptAndTheAKeyWaitsWhilePaused) {
  StartLevelOne();
  Key(engine::Key::A);
  ASSERT_FLOAT_EQ(world.time().timeScale, 0.1f);
  Esc();
  // The key must change neither the stopped time nor the scale kept for the resume, which the last
  // check reads.
  Key(engine::Key::A);
  EXPECT_FLOAT_EQ(world.time().timeScale, 0) << "the pause holds time";
  Esc();
  EXPECT_FLOAT_EQ(world.time().timeScale, 0.1f) << "slow motion as before";
}

// ---- the pause panel's ways out ---------------------------------------------------------------

TEST_F(PauseTest, RestartPlaysTheLevelFromItsStartAndHomeGoesBackWithItPrepared) {
  StartLevelOne();
  Run(3);
  // Makes the later check for 0 mean something: there is gold to lose.
  ASSERT_GT(GameManager::Instance().LevelGetGoleNum(), 0);
  Esc();
  ASSERT_EQ(Click("Canvas/PausePanel/RestartBtn"), "");
  EXPECT_FALSE(Paused());
  EXPECT_FLOAT_EQ(world.time().timeScale, 1);
  EXPECT_TRUE(GameManager::IsStart());
  EXPECT_TRUE(GameManager::IsMove());
  EXPECT_EQ(GameManager::Instance().LevelGetGoleNum(), 0) << "the left run's gold is not the new one's";
  // Not compared with 0, because the restarted run may already have moved in the frame of the
  // click.
  EXPECT_GT(TrackX(), -0.5f) << "from the start";
  EXPECT_TRUE(Active("Canvas/MainPanel/PauseBtn"));
  EXPECT_FALSE(Active("Canvas/MainPanel/StartBtn"));
  // One report for the first start and one for the restart.
  EXPECT_EQ(Count("AddFirebaseEvent StarGame_1"), 2);
  // The left run was 3 s old, so its attack would land within these 3 s, while the new run is
  // still short of its own, which comes after about 5.6 s.
  Run(3);
  EXPECT_TRUE(GameManager::IsStart()) << "the left run's boss was out: its attack does not land on this run";

  ASSERT_EQ(Click("Canvas/MainPanel/PauseBtn"), "");
  ASSERT_EQ(Click("Canvas/PausePanel/HomeBtn"), "");
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(GameManager::IsStart());
  EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn")) << "the idle main screen";
  EXPECT_FALSE(Active("Canvas/MainPanel/PauseBtn"));
  // Exactly 0, as no run is moving the track now.
  EXPECT_EQ(TrackX(), 0) << "the level prepared again";
  EXPECT_EQ(UserManager::Instance().CurLevel(), 1);
  EXPECT_EQ(Count("AddFirebaseEvent FailedLevel_1"), 0) << "leaving is not failing";
  // Long enough for an attack and the 3 s wait after it, so a timer surviving from the left run
  // would show its panel.
  Run(10);
  EXPECT_TRUE(ui().PopList().empty()) << "no result panel of the left run";
}

TEST_F(PauseTest, LeavingAGuidedRunTakesItsGuideAlong) {
  // The order matters: Home leaves the idle screen that the second pass starts from, and Restart
  // leaves the run that the check after the loop watches.
  for (const char* way : {"Canvas/PausePanel/HomeBtn", "Canvas/PausePanel/RestartBtn"}) {
    SCOPED_TRACE(way);
    if (!ui().IsPanelShow("MainPanel")) Open();
    if (!Active("Canvas/MainPanel/StartBtn")) main().GameOver();
    ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
    ASSERT_TRUE(RunUntil([&] { return ui().IsPanelShow("GuidePanel"); }, 6));
    Esc();
    ASSERT_EQ(Click(way), "");
    EXPECT_FALSE(ui().IsPanelShow("GuidePanel"));
    // The speed belongs to the manager, not to the guide panel, so it has to be put back when the
    // guide is taken away, or the next run would stand still.
    EXPECT_FLOAT_EQ(GameManager::Instance().MoveSpeed(), 1);
  }
  Run(2);
  EXPECT_LT(TrackX(), -5) << "the restarted run moves";
}

// ---- when a pause is no pause -----------------------------------------------------------------

TEST_F(PauseTest, NothingPausesBetweenRunsOrUnderAPopUp) {
  Unlocked(2);
  Open();
  Key(engine::Key::Pause);
  EXPECT_FALSE(Paused()) << "idle: the host's pause changes nothing";
  // This is where the host's request differs from the back key, which asks about quitting on the
  // idle screen.
  EXPECT_FALSE(ui().IsPanelShow("QuitPanel"));
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  ASSERT_TRUE(RunUntilActive("Canvas/RevivePanel", 12));
  Key(engine::Key::Pause);
  EXPECT_FALSE(Paused()) << "a result screen counts on";
  EXPECT_FLOAT_EQ(world.time().timeScale, 1);
  // Repeated requests must not close the revive offer either, as a back key might.
  Key(engine::Key::Pause);
  Key(engine::Key::Pause);
  EXPECT_TRUE(ui().IsPanelShow("RevivePanel"));
}

TEST_F(PauseTest, TheHostsPauseRequestPausesARun) {
  StartLevelOne();
  Run(1);
  Key(engine::Key::Pause);
  EXPECT_TRUE(Paused());
  Key(engine::Key::Pause);
  EXPECT_TRUE(Paused()) << "twice is once";
  // One entry in the list: the second request neither resumed the run nor stacked another pause
  // panel.
  EXPECT_EQ(ui().PopList(), std::vector<std::string>{"PausePanel"});
}

// ---- the quit question ------------------------------------------------------------------------

TEST_F(PauseTest, TheQuitQuestionEndsTheGameOnlyOnYes) {
  Open();
  Esc();
  ASSERT_TRUE(ui().IsPanelShow("QuitPanel"));
  ASSERT_EQ(Click("Canvas/QuitPanel/NoBtn"), "");
  EXPECT_FALSE(ui().IsPanelShow("QuitPanel"));
  EXPECT_FALSE(world.platform().quitRequested);
  EXPECT_EQ(Click("Canvas/MainPanel/StartBtn"), "") << "the main screen as before";
  // The click above started a run, and in a run Esc brings the pause panel. The main screen is
  // made idle again so that the key asks the quit question.
  main().GameOver();
  GameManager::Instance().GameStart();
  Esc();
  ASSERT_EQ(Click("Canvas/QuitPanel/YesBtn"), "");
  EXPECT_TRUE(world.platform().quitRequested);
}

}  // namespace
}  // namespace Orvane::ScreensTest
