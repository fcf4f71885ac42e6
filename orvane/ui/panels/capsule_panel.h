#pragma once
// CapsulePanel: a close button, shown at once; closing destroys the panel. Nothing in the game
// opens it; UIManager::ShowPanel(PanelName::Capsule, 0) does.
#include "orvane/ui/panels/base_by_close.h"

namespace Orvane {

class CapsulePanel : public BaseByClose {
 protected:
  void OnStart() override { CloseBtnInit(0, true); }
};

}  // namespace Orvane
