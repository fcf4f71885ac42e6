#pragma once
// LoadingPanel: the first panel. Before its first frame it asks for the main screen and, should
// it still be there 2 s later, goes away by itself (the main screen normally closes it when it
// starts). Hiding it destroys it.
#include "orvane/ui/base_panel.h"

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class LoadingPanel : public BasePanel {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  /// UIManager::HidePanel("LoadingPanel", true, 0); a delayed call by name.
  void ShowMainPanel();
  /// Destroys the panel's own object (it stays registered: a stale entry).
  void HidePanel() override;

 protected:
  void OnStart() override;
};

}  // namespace Orvane
