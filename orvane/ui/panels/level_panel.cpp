/*
 * Fills the level list from the profile and acts on taps on its tiles. LevelPanel builds rows of
 * LevelInfo and hands them to the list through a shared adapter; LevelListItem then dresses a
 * row's four tiles, which may have shown other levels before. A tap on an open tile makes its
 * level current and prepares the run, while LockedLevelTap on the same tile answers taps the
 * button refuses with a shake.
 */
#include "orvane/ui/panels/level_panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "orvane/data/game_const.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/sound_effects.h"
#include "orvane/game/game_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/main_panel.h"
#include "orvane/ui/panels/number_label.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

std::vector<LevelArray> LevelPanel::BuildRows(int unlockLevelIndex) {
  std::vector<LevelArray> rows;
  // Rounds up, so a partly filled last row is kept: 10 levels give (10 + 3) / 4 = 3 rows, the last
  // with levels 9 and 10 and two empty places.
  const int rowCount = (GameConst::MaxLevelNum + LevelArray::kPerRow - 1) / LevelArray::kPerRow;
  for (int r = 0; r < rowCount; ++r) {
    std::array<std::optional<LevelInfo>, LevelArray::kPerRow> places;
    for (int j = 0; j < LevelArray::kPerRow; ++j) {
      const int level = r * LevelArray::kPerRow + 1 + j;
      if (level <= GameConst::MaxLevelNum)
        places[static_cast<std::size_t>(j)].emplace(level, level <= unlockLevelIndex);
    }
    rows.emplace_back(places);
  }
  return rows;
}

UIListView* LevelPanel::ListView() {
  return listView.Get([this]() -> UIListView* {
    engine::SceneObject* list = GetChildTransform("LevelList");
    return list ? list->GetComponent<UIListView>() : nullptr;
  });
}

// The adapter doubles as the sign that the rows were built once, which OnEnable relies on. It is
// attached to the list only here, when it is made.
void LevelPanel::CheckAdapter() {
  if (adapter) return;
  adapter = std::make_shared<DataAdapter<LevelArray>>(kRowTemplate);
  if (UIListView* list = ListView()) list->SetAdapter(adapter);
}

void LevelPanel::ReplaceLevelList(std::shared_ptr<std::vector<LevelArray>> levels) {
  CheckAdapter();
  adapter->Replace(std::move(levels));
}

void LevelPanel::ShowRows() {
  ReplaceLevelList(std::make_shared<std::vector<LevelArray>>(BuildRows(UserManager::Instance().UnlockLevelIndex())));
  // The current level in sight (levels past the last row: the last row).
  const int row = (std::min(UserManager::Instance().CurLevel(), GameConst::MaxLevelNum) - 1) / LevelArray::kPerRow;
  // Level 12 is in row (12 - 1) / 4 = 2 and level 13 in row 3, counted from 0. The lower bound
  // keeps a level below 1 from giving a negative row.
  if (UIListView* list = ListView()) list->ShowElement(std::max(row, 0));
}

void LevelPanel::OnStart() {
  CloseBtnInit(0, true);
  ShowRows();
}

// Before OnStart there is no adapter, so the first enabling does nothing and the rows are not
// built twice.
void LevelPanel::OnEnable() {
  // Shown again: what it covered may have changed the profile (a win unlocks a level).
  if (adapter) ShowRows();
}

void LevelListItem::SetData(const ItemData& o) {
  if (const LevelArray* row = o.As<LevelArray>()) SetLevelInfo(*row);
}

void LevelListItem::SetLevelInfo(const LevelArray& array) {
  const int current = UserManager::Instance().CurLevel();
  engine::SceneObject* ring = object().Find("Current");
  // Hidden first, since a reused row may still show it from another level; the loop shows it again
  // only at the current level's tile.
  if (ring) ring->SetActive(false);
  for (int k = 0; k < LevelArray::kPerRow; ++k) {
    engine::SceneObject* item = object().Find("Item_" + std::to_string(k + 1));
    engine::ui::Button* button = item ? item->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) continue;
    LockedLevelTap* tap = item->GetComponent<LockedLevelTap>();
    // Added once per tile and found again when the row is reused.
    if (!tap) tap = &item->AddComponent<LockedLevelTap>();
    tap->Stop();  // a recycled row shows other levels now
    const std::optional<LevelInfo>& info = array.levelList[static_cast<std::size_t>(k)];
    if (!info) {
      item->SetActive(false);
      continue;
    }
    item->SetActive(true);
    // True in isLock means open, so it goes in as it is here and negated for the lock picture
    // below.
    button->SetInteractable(info->isLock);
    if (button->interactable()) {
      // A reused tile still carries the listener of its earlier level; without this, one tap would
      // choose both. The new listener copies the level, so it does not depend on the row data
      // staying alive.
      button->onClick.RemoveAllListeners();
      button->onClick.AddListener([level = *info] { ItemButtonClikc(level); });
    }
    if (engine::SceneObject* lock = item->Find("Lock")) lock->SetActive(!info->isLock);
    if (engine::SceneObject* label = item->Find("LevelNum"))
      SetNumber(label->GetComponent<engine::ui::Text>(), info->levelIndex);
    if (ring && info->levelIndex == current) {
      auto* at = engine::ui::RectTransform::Of(*item);
      // Copying the anchored position puts the ring on the tile only if both are anchored alike.
      if (auto* r = engine::ui::RectTransform::Of(*ring); at && r) r->SetAnchoredPosition(at->anchoredPosition());
      ring->SetActive(true);
    }
  }
}

void LockedLevelTap::OnPointerClick(const engine::PointerEventData&) {
  const engine::ui::Button* button = GetComponent<engine::ui::Button>();
  if (!button || button->IsInteractable()) return;
  engine::ui::RectTransform* rect = engine::ui::RectTransform::Of(object());
  if (!rect) return;
  if (!shaking()) rest = rect->anchoredPosition();  // a tap during a shake starts it again from its place
  shakeLeft = kShakeSeconds;
  PlaySoundEffect(SoundEffect::Locked);
}

void LockedLevelTap::OnUpdate() {
  if (!shaking()) return;
  // Stopping at exactly 0 makes the last step's offset 0, so the tile ends on its resting place.
  shakeLeft = std::max(0.0f, shakeLeft - world().time().deltaTime);
  engine::ui::RectTransform* rect = engine::ui::RectTransform::Of(object());
  if (!rect) return;
  // A sine that fades out: the widest at once, nothing at the end.
  const float t = kShakeSeconds - shakeLeft;
  // After 0.05 s, shakeLeft is 0.35 and the sine is at its peak, so x is 18 * 0.875 * 1 = 15.75.
  const float x =
      kShakeWidth * (shakeLeft / kShakeSeconds) * std::sin(2 * std::numbers::pi_v<float> * kShakesPerSecond * t);
  rect->SetAnchoredPosition({rest.x + x, rest.y});
}

// The resting place is known only once a tap has started a shake, so without the check a tile that
// never shook would be moved to the zero position.
void LockedLevelTap::Stop() {
  if (!shaking()) return;
  shakeLeft = 0;
  if (engine::ui::RectTransform* rect = engine::ui::RectTransform::Of(object())) rect->SetAnchoredPosition(rest);
}

void LevelListItem::ItemButtonClikc(const LevelInfo& info) {
  // Set before GameStart, so that the run is prepared for the chosen level.
  UserManager::Instance().SetCurLevel(info.levelIndex);
  GameManager::Instance().GameStart();
  UIManager& ui = UIManager::Instance();
  // A new run is prepared: the main screen offers its start, whatever look it had.
  if (MainPanel* main = ui.GetPanelByName<MainPanel>(PanelName::Main)) main->GameOver();
  ui.HidePanel(PanelName::Level, true, 0);
}

void LevelPanel::Register(engine::ComponentTypes& types) {
  types.Register<LevelPanel>("LevelPanel").Inherits<BaseByClose>(types);
}

void LevelListItem::Register(engine::ComponentTypes& types) {
  types.Register<LevelListItem>("LevelListItem").Inherits<UIListViewItem>(types);
}

}  // namespace Orvane
