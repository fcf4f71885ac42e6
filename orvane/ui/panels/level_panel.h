#pragma once
// Level select: the panel "LevelPanel" lists the game's levels in rows of four buttons; levels
// up to the profile's unlocked level can be chosen, later ones are shown closed. Choosing one
// makes it current, prepares a run of it and closes the panel.
//
// The panel's child "LevelList" carries the UIListView; rows come from the template
// "Prefabs/UI/Item/LevelItems", whose root carries a LevelListItem and whose children
// "Item_1" .. "Item_4" are buttons with a label "LevelNum" (and, optionally, a "Lock" shown
// while the level is closed); an optional "Current", drawn before them, is moved under the
// current level's button in the row that has it (a ring around it) and hidden in the others.
// Each opening builds the rows afresh from the profile, and so does each showing again (a
// panel over it, such as the win panel, gone); the list then scrolls the current level's row
// into the middle of the view. A tap on a closed level is refused visibly: the tile shakes and
// the locked sound plays (LockedLevelTap).
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/input/pointer.h"
#include "engine/scene/cached.h"
#include "orvane/ui/data_adapter.h"
#include "orvane/ui/list_view.h"
#include "orvane/ui/panels/base_by_close.h"

namespace engine {
class ComponentTypes;
}

namespace Orvane {

/// One level of the list. `isLock` true means the level can be played (it is open).
struct LevelInfo {
  LevelInfo(int levelIndex, bool isLock) : levelIndex(levelIndex), isLock(isLock) {}
  int levelIndex;
  bool isLock;
};

/// One row: four places; those beyond the last level hold nothing.
struct LevelArray {
  static constexpr int kPerRow = 4;
  explicit LevelArray(std::array<std::optional<LevelInfo>, kPerRow> levelList) : levelList(levelList) {}
  std::array<std::optional<LevelInfo>, kPerRow> levelList;
};

class LevelPanel : public BaseByClose {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  static constexpr const char* kRowTemplate = "Prefabs/UI/Item/LevelItems";

  /// The rows of GameConst::MaxLevelNum levels for a profile whose unlocked level is `unlockLevelIndex`.
  static std::vector<LevelArray> BuildRows(int unlockLevelIndex);

  /// The UIListView of the child "LevelList", looked up again once gone.
  UIListView* ListView();
  /// Shows `levels` (held by the adapter, not copied).
  void ReplaceLevelList(std::shared_ptr<std::vector<LevelArray>> levels);
  /// Makes the adapter and attaches it to the list, the first time.
  void CheckAdapter();

 protected:
  void OnStart() override;
  void OnEnable() override;

 private:
  /// The rows for the profile as it is now, into the list.
  void ShowRows();

  engine::Cached<UIListView> listView;
  std::shared_ptr<DataAdapter<LevelArray>> adapter;
};

/// On each level button of the list (added by the row): a tap the button refuses, its level
/// still closed, shakes the tile sideways for kShakeSeconds of game time and plays
/// SoundEffect::Locked; the tile is back in its place afterwards. An open level's tap is the
/// button's alone.
class LockedLevelTap : public engine::Component, public engine::PointerClickHandler {
 public:
  static constexpr float kShakeSeconds = 0.4f;
  static constexpr float kShakeWidth = 18;  // canvas units, at its widest
  static constexpr float kShakesPerSecond = 5;

  void OnPointerClick(const engine::PointerEventData& e) override;
  bool shaking() const { return shakeLeft > 0; }
  /// Puts the tile back in its place at once (the row shows other levels now).
  void Stop();

 protected:
  void OnUpdate() override;
  void OnDisable() override { Stop(); }

 private:
  float shakeLeft = 0;
  engine::Vec2 rest{};
};

/// A row of the level list.
class LevelListItem : public UIListViewItem {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  /// A LevelArray fills the row; anything else is ignored.
  void SetData(const ItemData& o) override;
  /// Rows take no click of their own: each level button handles its own.
  bool NeedClickEvent() override { return false; }
  void SetLevelInfo(const LevelArray& array);
  /// The chosen level becomes current, a run of it is prepared (the main screen idle) and the
  /// panel closes.
  static void ItemButtonClikc(const LevelInfo& info);
};

}  // namespace Orvane
