// Trigger zones: a body that moves and a zone that stays; the physics system reports when the
// body's box begins and ends touching the zone's box (as the character meets the track's zones).
#include <cstdio>

#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace {

// Moves its object right, 2 units per game second, on the fixed step.
class Walker : public engine::Component {
 protected:
  void OnFixedStep() override {
    engine::Transform& t = object().transform();
    t.SetLocalPosition(t.localPosition() + engine::Vec3{2 * engine::Time::kFixedStep, 0, 0});
  }
  void OnTriggerBegin(engine::Collider2D& zone) override { Say("enters", zone); }
  void OnTriggerEnd(engine::Collider2D& zone) override { Say("leaves", zone); }

 private:
  void Say(const char* what, engine::Collider2D& zone) {
    std::printf("%.2f s: %s %s '%s'\n", world().time().time, object().name().c_str(), what,
                zone.object().name().c_str());
  }
};

void AddBox(engine::SceneObject& o, engine::Vec2 size) {
  auto& box = o.AddComponent<engine::BoxCollider2D>();
  box.SetSize(size);
  box.isTrigger = true;
}

}  // namespace

int main() {
  engine::World world;
  engine::SceneObject& walker = world.CreateObject("Walker");
  walker.AddComponent<engine::Rigidbody2D>();  // dynamic: it meets zones
  AddBox(walker, {1, 1});
  walker.AddComponent<Walker>();

  engine::SceneObject& zone = world.CreateObject("Shelter");  // static: it only meets bodies
  zone.transform().SetLocalPosition({4, 0, 0});
  AddBox(zone, {2, 1});

  world.RunFor(4.0);  // from x = 0 to x = 8, through the zone from x = 2.5 to x = 5.5
  return 0;
}
