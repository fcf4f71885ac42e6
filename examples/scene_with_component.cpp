// A scene with a component: a World, an object, and a component of our own that the frame loop
// drives. It turns its object a quarter turn per game second; after two seconds it has turned
// half a turn.
#include <cstdio>

#include "engine/scene/world.h"

namespace {

class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

 protected:
  void OnStart() override { std::printf("%s starts turning\n", object().name().c_str()); }
  void OnUpdate() override {
    engine::Transform& t = object().transform();
    t.SetLocalRotation(t.localRotation() + degreesPerSecond * world().time().deltaTime);
  }
};

}  // namespace

int main() {
  engine::World world;                                  // headless: no window, no sound
  engine::SceneObject& wheel = world.CreateObject("Wheel");
  wheel.AddComponent<Spinner>();                        // its hooks run from the next frame on
  world.RunFor(2.0);                                    // frames of 1/60 s, two game seconds
  std::printf("Wheel turned %.0f degrees in %.0f game seconds\n", wheel.transform().localRotation(), world.time().time);
  return 0;
}
