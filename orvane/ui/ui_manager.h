#pragma once
// UIManager: owner of the live panels. A panel is the object template "Prefabs/UI/" + its name,
// instantiated on first show under the object tagged "Canvas" (or as a root), named after the
// panel, and kept by name; showing again re-activates the same instance.
//
// This is the part of the panel manager gameplay needs (show, hide, look up); the layer and
// pop-up stacks come with the screens.
#include <map>
#include <string>

#include "orvane/core/singleton.h"

namespace Orvane {

class UIManager : public MonoSingleton<UIManager> {
 public:
  /// Shows the panel now, or after `invokeTime` game seconds (timer tag "PanelShowByInvoke").
  void ShowPanel(const std::string& name, float invokeTime = 0);
  /// Hides the panel now, or after `invokeTime` game seconds (timer tag "PanelHideByInvoke").
  void HidePanel(const std::string& name, float invokeTime = 0);
  /// The live panel's object, or nullptr when it was never shown or has been destroyed.
  engine::SceneObject* GetPanel(const std::string& name) const;

 private:
  void ShowNow(const std::string& name);
  std::map<std::string, engine::Ref<engine::SceneObject>> _CurScenePanel;
};

}  // namespace Orvane
