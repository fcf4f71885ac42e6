#include "orvane/ui/ui_manager.h"

#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "engine/ui/transition.h"
#include "orvane/core/res_manager.h"
#include "orvane/core/save_const.h"
#include "orvane/core/timer_manager.h"

namespace Orvane {

engine::SceneObject* UIManager::Canvas() {
  return canvas.Get([this] {
    return world().FindIf([](const engine::SceneObject& o) { return o.tag() == "Canvas" && !o.destroyPending(); });
  });
}

BasePanel* UIManager::LivePanel(const std::string& name) const {
  auto it = _CurScenePanel.find(name);
  return it == _CurScenePanel.end() ? nullptr : it->second.live();
}

const UIConfig* UIManager::Config(const std::string& name) {
  auto it = configDic.find(name);
  if (it == configDic.end()) {
    const std::string path = SaveConst::UI_CONFIG_PATH + name;
    std::shared_ptr<const UIConfig> config = ResManager::Instance().LoadConfig<UIConfig>(path);
    // A malformed asset has been reported by the loader; a missing one is reported here, once.
    if (!config && !world().resources().Exists(path, ".asset")) engine::LogError("No panel config at " + path);
    it = configDic.emplace(name, std::move(config)).first;
  }
  return it->second.get();
}

bool UIManager::Load(const std::string& name) {
  // The template is the one named like the config asset, which is named like the panel.
  engine::SceneObject* instance = ResManager::Instance().LoadPanel(name);
  if (!instance) return false;  // logged by ResManager
  // Its creation hooks have run; it waits hidden under the UI root until it is shown.
  instance->SetActive(false);
  instance->SetName(name);
  if (engine::SceneObject* root = Canvas()) instance->SetParent(root, false);
  BasePanel* panel = instance->GetComponent<BasePanel>();
  if (!panel) {
    engine::LogError("Panel template " + std::string(SaveConst::UI_ROOT_PATH) + name +
                     " has no panel component on its root");
    world().Destroy(*instance);
    return false;
  }
  _CurScenePanel[name] = panel->refAs<BasePanel>();
  return true;
}

void UIManager::ShowPanel(const std::string& name, float invokeTime) {
  if (_CurScenePanel.count(name)) {
    ShowPanelManager(name, 0);  // already loaded (or stale): at once, whatever the delay
    return;
  }
  if (!Config(name) || !Load(name)) return;
  ShowPanelManager(name, invokeTime);
}

void UIManager::ShowPanelManager(const std::string& name, float invokeTime) {
  BasePanel* panel = LivePanel(name);
  if (!panel) return;
  if (invokeTime > 0) {
    TimerManager::Instance().VPInvoke(invokeTime, "PanelShowByInvoke", [ref = panel->refAs<BasePanel>()] {
      if (BasePanel* p = ref.live()) UIManager::Instance().SetPanelShow(*p);
    });
  } else {
    SetPanelShow(*panel);
  }
  // The stack step happens now, whatever the delay.
  const UIConfig* config = Config(name);
  if (!config) return;
  if (config->type == PanelType::Pop)
    ShowPopPanel(name);
  else if (config->type == PanelType::Layer)
    ShowLayPanel(name);
}

bool UIManager::IsPopup(const std::string& name) {
  const UIConfig* config = Config(name);
  return config && config->type == PanelType::Pop;
}

void UIManager::SetPanelShow(BasePanel& panel) {
  const bool wasShown = panel.object().activeSelf();
  panel.object().SetAsLastSibling();  // the panel shown last draws above the others
  panel.ShowPanel();
  // A pop-up coming up grows and fades in; it is shown (active, taking touches) from now on.
  if (!wasShown && panel.object().activeSelf() && IsPopup(panel.object().name()))
    engine::ui::Transitions::Of(world()).In(panel.object(), engine::ui::kPopIn);
}

void UIManager::ShowOnStack(std::vector<std::string>& stack, const std::string& name) {
  if (!stack.empty()) {
    if (stack.back() == name) return;
    if (BasePanel* top = LivePanel(stack.back()))
      top->HidePanel();  // covered, not destroyed: it comes back when this one goes
    else
      stack.pop_back();
  }
  stack.push_back(name);
}

void UIManager::HidePanel(const std::string& name, bool isDestroy, float invokeTime) {
  BasePanel* panel = LivePanel(name);
  if (!panel || !panel->object().activeSelf()) return;
  const UIConfig* config = Config(name);
  const PanelType type = config ? config->type : PanelType::Title;
  // A pop-up closing leaves a picture of itself that shrinks and fades; it is gone from now on.
  if (type == PanelType::Pop) engine::ui::Transitions::Of(world()).Out(panel->object(), engine::ui::kPopOut);
  switch (type) {
    case PanelType::Mask: DesPanel(name); break;
    case PanelType::Pop: HidePopPanel(name, invokeTime); break;
    case PanelType::Layer: HideLayPanel(name, invokeTime); break;
    case PanelType::Title: break;
  }
  if (isDestroy)
    DesPanel(name);
  else if (BasePanel* still = LivePanel(name))  // the stack step may have destroyed it
    still->HidePanel();
}

void UIManager::HideOnStack(std::vector<std::string>& stack, const std::string& name, bool destroyPopped,
                            float invokeTime) {
  if (stack.empty() || stack.back() != name) return;
  stack.pop_back();
  if (BasePanel* popped = LivePanel(name)) {
    if (destroyPopped)
      DesPanel(name);  // a layer that leaves the top is always destroyed
    else
      popped->HidePanel();
  }
  if (stack.empty()) return;
  if (invokeTime > 0) {
    // Whatever is on top when the call comes due is what comes back.
    const bool layers = &stack == &_LayerList;
    TimerManager::Instance().VPInvoke(invokeTime, "PanelHideByInvoke", [layers] {
      UIManager& ui = UIManager::Instance();
      const std::vector<std::string>& now = layers ? ui._LayerList : ui._PopList;
      if (!now.empty()) ui.ShowPanelManager(std::string(now.back()), 0);
    });
  } else {
    ShowPanelManager(std::string(stack.back()), 0);
  }
}

void UIManager::DropPopupsBut(const std::string& keep) {
  std::vector<std::string> dropped;
  std::erase_if(_PopList, [&](const std::string& name) {
    if (name == keep) return false;
    dropped.push_back(name);
    return true;
  });
  for (const std::string& name : dropped) DesPanel(name);
}

void UIManager::DesPanel(const std::string& name) {
  auto it = _CurScenePanel.find(name);
  if (it == _CurScenePanel.end()) return;
  const engine::Ref<BasePanel> panel = it->second;
  _CurScenePanel.erase(it);
  if (BasePanel* p = panel.get()) world().Destroy(p->object());
  // What the panel alone held (its template, its configs) may go now.
  world().resources().UnloadUnused();
}

bool UIManager::Back() {
  const std::vector<std::string>& stack = _PopList.empty() ? _LayerList : _PopList;
  if (stack.empty()) return false;
  if (BasePanel* top = LivePanel(stack.back())) top->OnBackKey();
  return true;
}

void UIManager::OnUpdate() {
  // In the frame, so that a replayed key does what the player's did.
  if (world().input().GetKeyDown(engine::Key::Escape)) Back();
}

bool UIManager::IsPanelShow(const std::string& name) const {
  BasePanel* panel = LivePanel(name);
  return panel && panel->object().activeSelf();
}

}  // namespace Orvane
