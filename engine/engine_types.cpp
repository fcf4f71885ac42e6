#include "engine/engine_types.h"

#include "engine/physics.h"
#include "engine/types.h"

namespace engine {

void RegisterEngineTypes(ComponentTypes& types) {
  // Engine components that templates can name (colliders, animator, renderers, audio, ...).
  types.Register<BoxCollider2D>("BoxCollider2D")
      .Field("size", &BoxCollider2D::size)
      .Field<Vec2>("offset", &BoxCollider2D::offset)
      .Field<bool>("isTrigger", &BoxCollider2D::isTrigger);
  types.Register<Rigidbody2D>("Rigidbody2D").Field("bodyType", &Rigidbody2D::bodyType);
}

}  // namespace engine
