#pragma once
// CapsulePanel: a close button, shown at once; closing destroys the panel. Nothing in the game
// opens it; UIManager::ShowPanel(PanelName::Capsule, 0) does.
#include "engine/scene/types.h"
#include "orvane/ui/panels/base_by_close.h"

namespace Orvane {

class CapsulePanel : public BaseByClose {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types) {
    types.Register<CapsulePanel>("CapsulePanel").Inherits<BaseByClose>(types);
  }

 protected:
  void OnStart() override { CloseBtnInit(0, true); }
};

}  // namespace Orvane
