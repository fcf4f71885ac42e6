#include "engine/engine_types.h"

#include "engine/types.h"

namespace engine {

void RegisterEngineTypes(ComponentTypes& types) {
  // Engine components that templates can name (colliders, animator, renderers, audio, ...).
  (void)types;
}

}  // namespace engine
