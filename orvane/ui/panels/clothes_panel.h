#pragma once
// ClothesPanel: the gold counter, three tabs ("InfoPanel/ToggleGroup/Tg_1" to "Tg_3") with
// their pages ("InfoPanel/ToPanel_1" to "ToPanel_3") and a close button ("InfoPanel/CloseBtn").
// Nothing in the game opens it; UIManager::ShowPanel(PanelName::Clothes, 0) does.
//
// The panel collects the tabs and pages when it is created and listens to the tabs, but keeps no
// state of its own: which page shows is the template's business (each tab's authored calls).
// Closing destroys the panel (what it uncovers on its stack comes back 0.6 s later) and slides
// the play field back to its resting height.
#include <array>

#include "engine/scene/cached.h"
#include "orvane/ui/panels/base_by_gold.h"

namespace engine::ui {
class Button;
class Toggle;
}  // namespace engine::ui

namespace Orvane {

class ClothesPanel : public BaseByGold {
 public:
  static constexpr int kTabs = 3;

  engine::ui::Button* CloseBtn();  // "InfoPanel/CloseBtn"
  /// The tab and page of place `i` (0 to 2), as collected at creation; null when missing.
  engine::ui::Toggle* Toggle(int i) const { return toggles.at(static_cast<std::size_t>(i)).get(); }
  engine::SceneObject* TogglePanel(int i) const { return togglePanels.at(static_cast<std::size_t>(i)).get(); }

  int CurToggleIndex() const { return _curToggleIndex; }
  void SetCurToggleIndex(int index) { _curToggleIndex = index; }

  /// A tab changed (`index` 1 to 3); the pages follow the template, so nothing happens here.
  void ToggleOnClick(bool isOn, int index);
  void CloseBtnClick();

  /// The back key presses the close button while it shows.
  void OnBackKey() override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Cached<engine::ui::Button> closeBtn;
  std::array<engine::Ref<engine::ui::Toggle>, kTabs> toggles;
  std::array<engine::Ref<engine::SceneObject>, kTabs> togglePanels;
  int _curToggleIndex = 0;
};

}  // namespace Orvane
