// The level select: its rows, their layout in the list, closed levels, and choosing a level
// between runs and after a death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/ui/button.h"
#include "engine/ui/gestures.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "orvane/ui/list_view.h"
#include "orvane/ui/panels/level_panel.h"
#include "orvane/ui/panels/main_panel.h"
#include "tests/orvane/ui/panels/screens_fixture.h"

namespace Orvane::ScreensTest {
namespace {

// ---- the rows -------------------------------------------------------------------------------

/// The level numbers of a row, 0 for an empty place, negative for a closed level.
std::vector<int> Places(const LevelArray& row) {
  std::vector<int> out;
  for (const std::optional<LevelInfo>& p : row.levelList)
    out.push_back(!p ? 0 : p->isLock ? p->levelIndex : -p->levelIndex);
  return out;
}

TEST(LevelRows, ThirteenRowsOfFourUpToLevelFifty) {
  const std::vector<LevelArray> rows = LevelPanel::BuildRows(1);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(Places(rows[0]), (std::vector<int>{1, -2, -3, -4}));
  EXPECT_EQ(Places(rows[1]), (std::vector<int>{-5, -6, -7, -8}));
  EXPECT_EQ(Places(rows[12]), (std::vector<int>{-49, -50, 0, 0}));
}

TEST(LevelRows, LevelsUpToTheUnlockedOneAreOpen) {
  struct Case {
    int unlocked;
    int open;  // levels open
  };
  for (const Case c : {Case{1, 1}, Case{7, 7}, Case{50, 50}, Case{51, 50}, Case{0, 0}}) {
    int open = 0, closed = 0;
    for (const LevelArray& row : LevelPanel::BuildRows(c.unlocked))
      for (const std::optional<LevelInfo>& p : row.levelList)
        if (p) (p->isLock ? open : closed)++;
    EXPECT_EQ(open, c.open) << "unlocked " << c.unlocked;
    EXPECT_EQ(open + closed, 50);
  }
}

// ---- on screen ------------------------------------------------------------------------------

class LevelPanelTest : public ScreensTest {
 protected:
  MainPanel& main_() { return *ui().GetPanelByName<MainPanel>("MainPanel"); }
  void OpenList() {
    ASSERT_EQ(Click("Canvas/MainPanel/Level"), "");
    ASSERT_TRUE(ui().IsPanelShow("LevelPanel"));
    world.Frame(kFrame);  // its first frame: the rows are drawn
    list = At("Canvas/LevelPanel/LevelList")->GetComponent<UIListView>();
    ASSERT_NE(list, nullptr);
  }
  /// The slot object showing the row whose first level is `first`; null when none does.
  engine::SceneObject* RowOf(int first) {
    for (const auto& slot : list->Items())
      if (engine::SceneObject* o = slot.get(); o && o->activeInHierarchy()) {
        auto* label = o->Find("Item_1/LevelNum")->GetComponent<engine::ui::Text>();
        if (label->text() == std::to_string(first)) return o;
      }
    return nullptr;
  }
  engine::SceneObject* Button(int level) {
    engine::SceneObject* row = RowOf((level - 1) / 4 * 4 + 1);
    return row ? row->Find("Item_" + std::to_string((level - 1) % 4 + 1)) : nullptr;
  }
  /// Clicks `target`; the levels the bus announced meanwhile (LEVEL_CHANGE), in order.
  std::vector<int> LevelChangesOfClick(engine::SceneObject* target) {
    struct Recorder : Subscriber {
      std::vector<int> levels;
      void LevelChange(int l) { levels.push_back(l); }
      void DeclareHandlers(HandlerTable& t) const override { t.On<&Recorder::LevelChange>(EventCMD::LEVEL_CHANGE); }
    } recorder;
    EventBus::Instance().Register(recorder);
    const std::string problem = Click(target);
    EventBus::Instance().UnRegister(recorder);
    EXPECT_EQ(problem, "");
    return recorder.levels;
  }
  UIListView* list = nullptr;
};

TEST_F(LevelPanelTest, RowsStackDownTheListFourButtonsEach) {
  Open();
  OpenList();
  // A view 1280 high of rows 200 high, 26 apart: seven row objects, however long the list.
  ASSERT_EQ(list->Items().size(), 7u);
  const engine::Vec2 content = list->Content()->sizeDelta();
  EXPECT_FLOAT_EQ(content.y, 13 * 200 + 12 * 26);
  for (int r = 0; r < 7; ++r) {
    engine::SceneObject* row = list->Items()[static_cast<std::size_t>(r)].get();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, RowOf(4 * r + 1)) << "row " << r;
    const engine::Vec2 at = engine::ui::RectTransform::Of(*row)->anchoredPosition();
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.y, content.y / 2 - 100 - 226 * r);
    float lastX = -1e9f;
    for (int k = 1; k <= 4; ++k) {
      engine::SceneObject* item = row->Find("Item_" + std::to_string(k));
      EXPECT_EQ(item->Find("LevelNum")->GetComponent<engine::ui::Text>()->text(), std::to_string(4 * r + k));
      const float x = engine::ui::RectTransform::Of(*item)->worldRect().x;
      EXPECT_GT(x, lastX) << "left to right";
      lastX = x;
    }
  }
}

TEST_F(LevelPanelTest, ClosedLevelsShowTheirLockAndTakeNoPress) {
  Unlocked(2);
  Open();
  OpenList();
  EXPECT_FALSE(Button(2)->Find("Lock")->activeSelf());
  EXPECT_TRUE(Button(3)->Find("Lock")->activeSelf());
  EXPECT_TRUE(Button(2)->GetComponent<engine::ui::Button>()->interactable());
  EXPECT_EQ(Click(Button(3)), "is not interactable");
  EXPECT_EQ(Click(Button(24)), "is not interactable");
  EXPECT_TRUE(ui().IsPanelShow("LevelPanel"));
  EXPECT_EQ(UserManager::Instance().CurLevel(), 1);
  EXPECT_EQ(Click("Canvas/LevelPanel/CloseBtn"), "");
  EXPECT_FALSE(ui().IsPanelShow("LevelPanel"));
  EXPECT_FALSE(ui().CurScenePanel().count("LevelPanel")) << "closing destroys it";
}

// The last row is shown by a slot object that showed an earlier row before the scroll: the tap
// on level 50 chooses level 50 and nothing else (the row's earlier level is not chosen first).
TEST_F(LevelPanelTest, TheLastRowHoldsLevels49And50AndATapThereChoosesOnlyFifty) {
  Unlocked(60);
  Open();
  OpenList();
  EXPECT_EQ(RowOf(49), nullptr) << "out of view";
  std::map<engine::SceneObject*, std::string> shown;  // each slot's first level before the scroll
  for (const auto& slot : list->Items())
    shown[slot.get()] = slot->Find("Item_1/LevelNum")->GetComponent<engine::ui::Text>()->text();
  list->GetComponent<engine::ui::ScrollRect>()->SetNormalizedPosition({0, 0});  // to the bottom
  world.Frame(kFrame);
  engine::SceneObject* last = RowOf(49);
  ASSERT_NE(last, nullptr);
  ASSERT_TRUE(shown.count(last)) << "a slot made for an earlier row";
  EXPECT_NE(shown[last], "49");
  EXPECT_EQ(last->Find("Item_2/LevelNum")->GetComponent<engine::ui::Text>()->text(), "50");
  EXPECT_TRUE(last->Find("Item_2")->activeSelf());
  EXPECT_FALSE(last->Find("Item_3")->activeSelf());
  EXPECT_FALSE(last->Find("Item_4")->activeSelf());
  EXPECT_EQ(LevelChangesOfClick(last->Find("Item_2")), std::vector<int>{50}) << "every level open";
  EXPECT_EQ(UserManager::Instance().CurLevel(), 50);
}

// The current level is ringed, in the row that has it only, and the list opens with that row
// in sight, however far down it is.
TEST_F(LevelPanelTest, TheCurrentLevelIsRingedAndInSight) {
  for (int current : {1, 7, 37, 50}) {
    SCOPED_TRACE("level " + std::to_string(current));
    UserManager::Instance().SetUnlockLevelIndex(50);
    UserManager::Instance().SetCurLevel(current);
    if (!ui().IsPanelShow("MainPanel")) Open();
    main_().UpdateUserInfo();
    OpenList();
    engine::SceneObject* tile = Button(current);
    ASSERT_NE(tile, nullptr) << "its row is drawn";
    const engine::ui::Rect view = engine::ui::RectTransform::Of(list->object())->worldRect();
    const engine::ui::Rect at = engine::ui::RectTransform::Of(*tile)->worldRect();
    EXPECT_GE(at.y, view.y);
    EXPECT_LE(at.y + at.height, view.y + view.height) << "wholly in sight";
    int rings = 0;
    for (const auto& slot : list->Items()) {
      engine::SceneObject* row = slot.get();
      if (!row || !row->activeInHierarchy()) continue;
      engine::SceneObject* ring = row->Find("Current");
      ASSERT_NE(ring, nullptr);
      if (!ring->activeSelf()) continue;
      ++rings;
      EXPECT_EQ(row, tile->parent());
      EXPECT_EQ(engine::ui::RectTransform::Of(*ring)->anchoredPosition(),
                engine::ui::RectTransform::Of(*tile)->anchoredPosition())
          << "around the current level's button";
    }
    EXPECT_EQ(rings, 1);
    ASSERT_EQ(Click("Canvas/LevelPanel/CloseBtn"), "");
  }
}

// A closed level's button refuses the tap visibly: its tile shakes sideways and comes back to
// its place, and the locked sound plays; nothing is chosen. An open level's tap only chooses.
TEST_F(LevelPanelTest, ATapOnAClosedLevelShakesItsTileAndSounds) {
  struct Recording : engine::SilentAudioDevice {
    std::vector<std::string>* played = nullptr;
    engine::VoiceId Play(const engine::AudioClip& clip, bool loop, float volume, double from) override {
      played->push_back(clip.name);
      return SilentAudioDevice::Play(clip, loop, volume, from);
    }
  };
  std::vector<std::string> played;
  auto device = std::make_unique<Recording>();
  device->played = &played;
  world.System<engine::Audio>().SetDevice(std::move(device));
  Unlocked(2);
  Open();
  OpenList();
  engine::SceneObject* closed = Button(3);
  engine::ui::RectTransform* rect = engine::ui::RectTransform::Of(*closed);
  const engine::Vec2 rest = rect->anchoredPosition();
  const auto tap = [&](engine::SceneObject* target) {
    engine::ui::QueueTap(world, *engine::ui::ScreenCenter(*target), 1);
    world.Frame(kFrame);
  };
  tap(closed);
  float widest = 0;
  for (int f = 0; f < 60; ++f) {
    world.Frame(kFrame);
    widest = std::max(widest, std::abs(rect->anchoredPosition().x - rest.x));
    EXPECT_EQ(rect->anchoredPosition().y, rest.y) << "sideways only";
    if (f == 5) tap(closed);  // again, mid-shake: it starts over from its place
  }
  EXPECT_GT(widest, LockedLevelTap::kShakeWidth / 2);
  EXPECT_LE(widest, LockedLevelTap::kShakeWidth);
  EXPECT_EQ(rect->anchoredPosition(), rest) << "back in its place";
  EXPECT_EQ(std::count(played.begin(), played.end(), "locked"), 2);
  EXPECT_EQ(UserManager::Instance().CurLevel(), 1);
  EXPECT_TRUE(ui().IsPanelShow("LevelPanel"));

  tap(Button(2));  // chosen: the panel closes
  EXPECT_FALSE(ui().IsPanelShow("LevelPanel"));
  EXPECT_EQ(std::count(played.begin(), played.end(), "locked"), 2) << "an open level is not refused";
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
}

TEST_F(LevelPanelTest, ChoosingLevelSevenBetweenRunsPreparesItAndCloses) {
  overlay.Write("Config/Level/00007.asset", R"({"barrierList": [], "goldPosXList": [3], "endPositionX": 20})");
  Unlocked(8);
  Open();
  OpenList();
  EXPECT_EQ(LevelChangesOfClick(Button(7)), std::vector<int>{7});
  EXPECT_EQ(UserManager::Instance().CurLevel(), 7);
  EXPECT_EQ(UserManager::Instance().UnlockLevelIndex(), 8);
  EXPECT_FALSE(ui().IsPanelShow("LevelPanel"));
  EXPECT_EQ(TextOf("Canvas/MainPanel/Level/LevelNumTXT"), "7");
  EXPECT_EQ(TextOf("Canvas/MainPanel/LevelProgress/NextLevelNum"), "8");
  EXPECT_FALSE(GameManager::IsStart());
  EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn"));
  // The track was built again for level 7: its title says so.
  engine::SceneObject* title = world.Find("LayerList")->Find("BarrierLayer/LevelTitle/Spine/root/LevelTXT");
  ASSERT_NE(title, nullptr);
  EXPECT_NE(title->GetComponent<engine::ui::Text>()->text().find(">7<"), std::string::npos);
}

// Dying with the finger held leaves both run flags off: the level button opens the list before
// the revive panel is due. Choosing a level then replaces that run: no result panel follows and
// the main screen offers its start button again.
// Caught by the attack with the finger held, the run is neither started nor moving; the level
// button still opens nothing until the revive panel has had its turn (choosing a level there
// replaced the run and threw the revive offer away).
TEST_F(LevelPanelTest, AfterADeathWhileHeldTheLevelSelectWaitsForTheRevivePanel) {
  Unlocked(8);
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  Run(5.2);  // out of the shelter, the attack about to begin
  Touch(true);
  Run(1);
  ASSERT_FALSE(GameManager::IsStart()) << "caught by the attack";
  ASSERT_FALSE(GameManager::IsMove());
  EXPECT_EQ(Click("Canvas/MainPanel/Level"), "") << "the button takes the press";
  EXPECT_FALSE(ui().IsPanelShow("LevelPanel"));
  Touch(false);
  EXPECT_EQ(UserManager::Instance().CurLevel(), 1);
  ASSERT_TRUE(RunUntilActive("Canvas/RevivePanel", 3));
}

// A level select that a panel covered (here the win panel) is shown again when that one goes; it
// shows the profile as it is then: the level the win just unlocked is open.
TEST_F(LevelPanelTest, ShownAgainFromUnderTheWinPanelTheLevelJustUnlockedIsOpen) {
  Open();
  OpenList();
  EXPECT_EQ(Click(Button(2)), "is not interactable");
  GameManager::Instance().SetLevelGetGoleNum(0);
  ui().ShowPanel("WinPanel", 0);
  world.Frame(kFrame);
  ASSERT_FALSE(ui().IsPanelShow("LevelPanel")) << "covered";
  ASSERT_EQ(Click("Canvas/WinPanel/NextBtn"), "");
  ASSERT_TRUE(ui().IsPanelShow("LevelPanel")) << "back from under the win panel";
  EXPECT_TRUE(Button(2)->GetComponent<engine::ui::Button>()->interactable());
  EXPECT_FALSE(Button(2)->Find("Lock")->activeSelf());
  EXPECT_TRUE(Button(3)->Find("Lock")->activeSelf());
  EXPECT_EQ(Click(Button(2)), "");
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
}

TEST_F(LevelPanelTest, ReopenedAfterAWinTheNewLevelIsOpen) {
  Open();
  OpenList();
  EXPECT_EQ(Click(Button(2)), "is not interactable");
  ASSERT_EQ(Click("Canvas/LevelPanel/CloseBtn"), "");
  GameManager::Instance().SetLevelGetGoleNum(0);
  ui().ShowPanel("WinPanel", 0);
  world.Frame(kFrame);
  ASSERT_EQ(Click("Canvas/WinPanel/NextBtn"), "");
  OpenList();
  EXPECT_EQ(Click(Button(2)), "");
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
}

}  // namespace
}  // namespace Orvane::ScreensTest
