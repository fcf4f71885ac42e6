#pragma once
// Main: the entry component of the start scene. Before its first frame it keeps the screen
// awake for as long as the game runs and asks for the loading panel, which hands over to the
// main screen.
#include "engine/scene/object.h"

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class Main : public engine::Component {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);

 protected:
  void OnStart() override;
};

}  // namespace Orvane
