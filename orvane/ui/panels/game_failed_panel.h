#pragma once
// GameFailedPanel: the run is lost. Before its first frame it reports the failure, prepares a
// new attempt at the same level, brings the main screen back to its idle look and closes
// itself 3 s later. It has no buttons.
#include "engine/scene/cached.h"
#include "orvane/ui/base_panel.h"

namespace Orvane {

class MainPanel;

class GameFailedPanel : public BasePanel {
 public:
  /// The live main panel (UIManager::GetPanelByName), looked up again once gone.
  Orvane::MainPanel* MainPanel();
  /// UIManager::HidePanel("GameFailedPanel", true, 0); a delayed call by name.
  void HideSelf();

 protected:
  void OnStart() override;

 private:
  engine::Cached<Orvane::MainPanel> mainPanel;
};

}  // namespace Orvane
