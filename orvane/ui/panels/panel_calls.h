#pragma once
// A panel's own operations as listeners of its widgets, held through a weak handle (a widget's
// event may outlive the panel by a frame or be invoked by code):
//
//   OnClick(FreeBtn(), *this, &ShopPanel::GetFreeGoldAbs);
//   OnChange(MusicValue(), *this, &SettingPanel::MusceValueChange);
//
// A missing widget (null) adds nothing.
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace Orvane {

class BasePanel;

template <class P>
void OnClick(engine::ui::Button* button, P& panel, void (P::*method)()) {
  if (!button) return;
  button->onClick.AddListener([self = panel.template refAs<P>(), method] {
    if (P* p = self.live()) (p->*method)();
  });
}

template <class P>
void OnChange(engine::ui::Toggle* toggle, P& panel, void (P::*method)(bool)) {
  if (!toggle) return;
  toggle->onValueChanged.AddListener([self = panel.template refAs<P>(), method](bool isOn) {
    if (P* p = self.live()) (p->*method)(isOn);
  });
}

/// Whether a press of `button` would go through now: it shows and is interactable. The back
/// key presses a panel's close button only then.
inline bool Pressable(const engine::ui::Button* button) {
  return button && button->object().activeInHierarchy() && button->IsInteractable();
}

/// How the shop and the clothes panel close: hidden and destroyed, whatever they uncover on
/// their stack back 0.6 s later; the play field slides back to its resting height.
void CloseAndLowerField(const BasePanel& panel);

}  // namespace Orvane
