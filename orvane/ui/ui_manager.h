#pragma once
// UIManager: the one owner of the live panels, and the two navigation stacks.
//
//   UIManager::Instance().ShowPanel(PanelName::Setting, 0);
//   UIManager::Instance().HidePanel(PanelName::Setting, true, 0.6f);
//
// A panel is shown by name: its UIConfig ("Config/UI/" + name) and its template
// ("Prefabs/UI/" + name) are loaded on first show; the instance is renamed to the name, placed
// under the object tagged "Canvas" (keeping its local layout) and registered. The config's type
// decides the stack step:
//   Layer  show: the previous top layer is hidden (a gone one is popped); the name is pushed
//                unless already on top.  hide (on top): popped and destroyed; the layer below
//                comes back after the hide's delay.
//   Pop    the same on the pop-up stack, except that a hidden top pop-up is only hidden.
//   Title  no stack.      Mask  no stack; hiding destroys it.
// The stacks are histories of names: a name may stand twice, and a destroyed panel's name
// stays until a show pops it or a re-show finds it gone. Delays run on game time through the
// timer tags "PanelShowByInvoke" and "PanelHideByInvoke".
//
// A pop-up comes up with a short scale-and-fade (engine::ui::kPopIn, 0.2 s of the World's
// unscaled frame clock, so also while a pause holds game time) and a closed one shrinks and fades
// away as a picture (kPopOut); these are drawn only, so a panel is
// shown (active, taking touches) from the moment its way in starts and gone from the moment its
// way out starts. A pop-up covered by another, or dropped under one, just goes.
//
// Missing content is one error line and no panel: a missing config (remembered, so later shows
// of that name are quiet), a missing template, or a template whose root has no BasePanel.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/cached.h"
#include "orvane/core/singleton.h"
#include "orvane/data/ui_config.h"
#include "orvane/ui/base_panel.h"

namespace Orvane {

class UIManager : public MonoSingleton<UIManager> {
 public:
  /// The UI root: the active object tagged "Canvas", looked up again once it is gone. Null when
  /// there is none (panels then stay roots).
  engine::SceneObject* Canvas();
  /// Live panels by name. An entry whose object is gone is stale: it counts as no panel.
  std::map<std::string, engine::Ref<BasePanel>>& CurScenePanel() { return _CurScenePanel; }
  /// Loaded configs by name; null entries remember a config that is missing or malformed.
  std::map<std::string, std::shared_ptr<const UIConfig>>& ConfigDic() { return configDic; }
  /// The stacks, bottom first.
  const std::vector<std::string>& LayerList() const { return _LayerList; }
  const std::vector<std::string>& PopList() const { return _PopList; }

  /// Loads the panel if needed and shows it after `invokeTime` game seconds (0: now). A panel
  /// that is already loaded is shown at once, whatever the delay.
  void ShowPanel(const std::string& name, float invokeTime);
  /// Shows a registered panel (after `invokeTime`) and does its stack step at once.
  void ShowPanelManager(const std::string& name, float invokeTime);
  /// Brings the panel to the front of its siblings and shows it.
  void SetPanelShow(BasePanel& panel);
  void ShowLayPanel(const std::string& name) { ShowOnStack(_LayerList, name); }
  void ShowPopPanel(const std::string& name) { ShowOnStack(_PopList, name); }

  /// Hides a shown panel, destroying it when `isDestroy` (or when its type destroys it). The
  /// panel it uncovers on its stack comes back after `invokeTime`. An unregistered, stale or
  /// inactive panel: nothing at all.
  void HidePanel(const std::string& name, bool isDestroy, float invokeTime);
  void HideLayPanel(const std::string& name, float invokeTime) { HideOnStack(_LayerList, name, true, invokeTime); }
  void HidePopPanel(const std::string& name, float invokeTime) { HideOnStack(_PopList, name, false, invokeTime); }

  /// Destroys every pop-up on the stack but `keep` (those it covers would come back when it
  /// goes) and takes them off the stack. For a screen that hands back a moving run: nothing of
  /// what lay under it may come back over the run.
  void DropPopupsBut(const std::string& keep);

  /// Unregisters the panel and destroys its object, then asks the resource store to drop what
  /// nobody holds. The stacks keep the name.
  void DesPanel(const std::string& name);

  /// Registered, and its object exists and is itself active.
  bool IsPanelShow(const std::string& name) const;

  /// The back key (Esc in the window, Back on a phone): the top pop-up's OnBackKey (a close
  /// button's panel closes as that button does); with no pop-up up, the top layer's (the main
  /// screen pauses a run or asks about quitting). True when a panel was there to take it; with
  /// none the key is the front end's (the window quits). Runs by itself in the frame the key
  /// goes down.
  bool Back();
  /// The registered panel as T; null, with the error line "GetPanel[name] is null", when the
  /// name is not registered. A panel of another class is a programming error (null here).
  template <class T>
  T* GetPanelByName(const std::string& name) const {
    auto it = _CurScenePanel.find(name);
    if (it == _CurScenePanel.end()) {
      engine::LogError("GetPanel[" + name + "] is null");
      return nullptr;
    }
    return dynamic_cast<T*>(it->second.get());
  }

 protected:
  void OnUpdate() override;

 private:
  /// Whether `name`'s config makes it a pop-up.
  bool IsPopup(const std::string& name);
  /// The live registered panel of `name`, or null (unregistered or stale).
  BasePanel* LivePanel(const std::string& name) const;
  /// The config of `name`, loaded on first ask; null when missing.
  const UIConfig* Config(const std::string& name);
  /// Instantiates and registers the panel; false when some content is missing.
  bool Load(const std::string& name);
  void ShowOnStack(std::vector<std::string>& stack, const std::string& name);
  void HideOnStack(std::vector<std::string>& stack, const std::string& name, bool destroyPopped, float invokeTime);

  std::map<std::string, engine::Ref<BasePanel>> _CurScenePanel;
  std::map<std::string, std::shared_ptr<const UIConfig>> configDic;
  std::vector<std::string> _LayerList;
  std::vector<std::string> _PopList;
  engine::Cached<engine::SceneObject> canvas;
};

}  // namespace Orvane
