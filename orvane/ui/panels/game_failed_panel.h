#pragma once
// GameFailedPanel: the run is lost. Before its first frame it reports the failure, prepares a
// new attempt at the same level, brings the main screen back to its idle look and closes
// itself 3 s later. A tap anywhere on it (and the back key) closes it at once, to the main
// screen; its retry button starts the prepared attempt at once. Closed before its first frame
// (the back key in the frame it comes up), it still reports and prepares first.
//
// Children (looked up on first use, again once gone): "RetryBtn".
#include "engine/input/pointer.h"
#include "engine/scene/cached.h"
#include "orvane/ui/base_panel.h"

namespace engine::ui {
class Button;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class MainPanel;

class GameFailedPanel : public BasePanel, public engine::PointerClickHandler {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  /// The live main panel (UIManager::GetPanelByName), looked up again once gone.
  Orvane::MainPanel* MainPanel();
  engine::ui::Button* RetryBtn();
  /// UIManager::HidePanel("GameFailedPanel", true, 0), once the attempt is prepared; a delayed
  /// call by name.
  void HideSelf();
  /// Closes the panel and starts the same level (MainPanel::StartRun).
  void RetryBtnClick();
  /// A tap on the panel, but on the retry button: closed, the main screen idle.
  void OnPointerClick(const engine::PointerEventData& e) override;
  void OnBackKey() override { HideSelf(); }

 protected:
  void OnStart() override;

 private:
  /// Reports the failure and prepares the new attempt, the main screen idle; once.
  void Prepare();

  engine::Cached<Orvane::MainPanel> mainPanel;
  engine::Cached<engine::ui::Button> retryBtn;
  bool prepared = false;
};

}  // namespace Orvane
