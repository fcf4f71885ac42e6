/*
 * Gives a panel its close button: finds it, shows it at once or after a countdown, and turns a
 * click or the back key into a HidePanel call. Derived panels start it with CloseBtnInit, which
 * also stores the destroy choice that CloseBtnClick passes on later.
 */
#include "orvane/ui/panels/base_by_close.h"

#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "orvane/core/timer_manager.h"
#include "orvane/ui/panels/panel_calls.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {
constexpr const char* kRevealTag = "CloseBtnInvokeShow";
}  // namespace

engine::ui::Button* BaseByClose::CloseBtn() {
  return closeBtn.Get([this] {
    engine::ui::Button* button = GetChildComponent<engine::ui::Button>("CloseBtn");
    OnClick(button, *this, &BaseByClose::CloseBtnClick);  // virtual: the most derived one runs
    return button;
  });
}

void BaseByClose::CloseBtnInit(float showTime, bool _isDestory) {
  isDestory = _isDestory;
  // Written as a negation so that a NaN delay, like zero or a negative one, shows the button at
  // once instead of starting a timer.
  if (!(showTime > 0)) {
    if (engine::ui::Button* button = CloseBtn()) button->object().SetActive(true);
    return;
  }
  if (engine::ui::Button* button = CloseBtn()) button->object().SetActive(false);
  TimerManager::Instance().VPInvoke(showTime, kRevealTag, [self = refAs<BaseByClose>()] {
    if (BaseByClose* panel = self.live())
      if (engine::ui::Button* button = panel->CloseBtn()) button->object().SetActive(true);
  });
}

void BaseByClose::OnBackKey() {
  // While the reveal is pending the button is inactive, so the back key cannot close the panel
  // early either.
  if (Pressable(CloseBtn())) CloseBtnClick();
}

void BaseByClose::CloseBtnClick() { UIManager::Instance().HidePanel(object().name(), isDestory, 0); }

void BaseByClose::OnDisable() {
  // Existing(): a panel torn down with its World must not make a new timer service.
  if (TimerManager* timers = TimerManager::Existing()) timers->CancelCountdown(kRevealTag);
}

void BaseByClose::Register(engine::ComponentTypes& types) {
  types.Register<BaseByClose>("BaseByClose").Method("CloseBtnClick", &BaseByClose::CloseBtnClick);
}

}  // namespace Orvane
