#pragma once
// RewardsPanel: an advertisement button ("AdsBtn") that grants nothing yet and a close button
// revealed 2 s after the panel first shows; closing destroys it, so every opening waits afresh.
// Nothing in the game opens it; UIManager::ShowPanel(PanelName::Rewards, 0) does.
#include "engine/scene/cached.h"
#include "orvane/ui/panels/base_by_close.h"

namespace engine::ui {
class Button;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class RewardsPanel : public BaseByClose {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  static constexpr float kCloseDelay = 2;

  engine::ui::Button* AdsBtn();  // "AdsBtn"

 protected:
  void OnStart() override;

 private:
  engine::Cached<engine::ui::Button> _AdsBtn;
};

}  // namespace Orvane
