#include "orvane/ui/ui_manager.h"

#include "engine/world.h"
#include "orvane/core/res_manager.h"
#include "orvane/core/timer_manager.h"

namespace Orvane {

void UIManager::ShowPanel(const std::string& name, float invokeTime) {
  if (invokeTime > 0) {
    TimerManager::Instance().VPInvoke(invokeTime, "PanelShowByInvoke", [name] { UIManager::Instance().ShowNow(name); });
    return;
  }
  ShowNow(name);
}

void UIManager::HidePanel(const std::string& name, float invokeTime) {
  auto hide = [name] {
    if (engine::SceneObject* panel = UIManager::Instance().GetPanel(name)) panel->SetActive(false);
  };
  if (invokeTime > 0)
    TimerManager::Instance().VPInvoke(invokeTime, "PanelHideByInvoke", hide);
  else
    hide();
}

engine::SceneObject* UIManager::GetPanel(const std::string& name) const {
  auto it = _CurScenePanel.find(name);
  return it == _CurScenePanel.end() ? nullptr : it->second.get();
}

void UIManager::ShowNow(const std::string& name) {
  if (engine::SceneObject* live = GetPanel(name)) {
    live->SetActive(true);
    live->SetAsLastSibling();
    return;
  }
  engine::SceneObject* panel = ResManager::Instance().LoadPanel(name);
  if (!panel) return;  // ResManager has logged the missing template
  panel->SetName(name);
  if (engine::SceneObject* canvas = world().FindWithTag("Canvas")) panel->SetParent(canvas, false);
  _CurScenePanel[name] = panel->ref();
}

}  // namespace Orvane
