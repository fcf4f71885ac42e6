/*
 * Exposes TimerManager and its CallBackFunc to by-name calls.
 */
#include "orvane/core/core_types.h"

#include "engine/scene/types.h"
#include "orvane/core/timer_manager.h"

namespace Orvane {

void RegisterCoreTypes(engine::ComponentTypes& types) {
  // Callers use these strings, so keep them when renaming the C++ symbols.
  types.Register<TimerManager>("TimerManager").Method("CallBackFunc", &TimerManager::CallBackFunc);
}

}  // namespace Orvane
