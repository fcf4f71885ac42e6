#include "orvane/ui/ui_types.h"

#include "engine/types.h"
#include "orvane/ui/base_panel.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

void RegisterUiTypes(engine::ComponentTypes& types) {
  types.Register<UIManager>("UIManager");
  // A panel with no behaviour of its own; screens register their own classes.
  types.Register<BasePanel>("BasePanel");
}

}  // namespace Orvane
