/*
 * Runs a tabbed panel with a gold counter. Creation collects the tabs and pages by their numbered
 * child names, skipping those that are missing; start then wires the close button, and its click
 * and the back key share one closing path.
 */
#include "orvane/ui/panels/clothes_panel.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "orvane/ui/panels/panel_calls.h"

namespace Orvane {

engine::ui::Button* ClothesPanel::CloseBtn() {
  return closeBtn.Get([this] { return GetChildComponent<engine::ui::Button>("InfoPanel/CloseBtn"); });
}

void ClothesPanel::OnCreate() {
  for (int i = 1; i <= kTabs; ++i) {
    const std::string n = std::to_string(i);
    // Child names count from 1 and the arrays from 0, so Tg_3 and ToPanel_3 land in place 2.
    const auto place = static_cast<std::size_t>(i - 1);
    if (engine::ui::Toggle* tab = GetChildComponent<engine::ui::Toggle>("InfoPanel/ToggleGroup/Tg_" + n)) {
      toggles[place] = tab->refAs<engine::ui::Toggle>();
      // The listener holds a handle, not `this`, so a tab that fires after the panel is gone does
      // nothing.
      tab->onValueChanged.AddListener([self = refAs<ClothesPanel>(), i](bool isOn) {
        if (ClothesPanel* p = self.live()) p->ToggleOnClick(isOn, i);
      });
    }
    if (engine::SceneObject* page = GetChildTransform("InfoPanel/ToPanel_" + n)) togglePanels[place] = page->ref();
  }
}

void ClothesPanel::ToggleOnClick(bool, int) {}

void ClothesPanel::OnStart() { OnClick(CloseBtn(), *this, &ClothesPanel::CloseBtnClick); }

void ClothesPanel::CloseBtnClick() { CloseAndLowerField(*this); }

void ClothesPanel::OnBackKey() {
  if (Pressable(CloseBtn())) CloseBtnClick();
}

}  // namespace Orvane
