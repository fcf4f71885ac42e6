// A tween with a routine: a routine (a coroutine on a component) moves its object with a tween,
// waits for it on game time, and says where the object is when it is done.
#include <cstdio>

#include "engine/scene/world.h"
#include "engine/time/routine.h"
#include "engine/time/tween.h"

namespace {

class Door : public engine::Component {
 protected:
  void OnStart() override { StartRoutine(Open()); }

 private:
  engine::Routine Open() {
    auto& tweens = world().System<engine::Tweens>();
    tweens.LocalMoveY(object().transform(), 3, 1.5f).SetEase(engine::Ease::OutQuad).BindTo(ref());
    std::printf("%.2f s: the door starts to rise\n", world().time().time);
    co_await engine::WaitSeconds{2};  // game seconds: the tween is over by then
    std::printf("%.2f s: the door is at y = %.1f\n", world().time().time, object().transform().localPosition().y);
  }
};

}  // namespace

int main() {
  engine::World world;
  world.CreateObject("Door").AddComponent<Door>();
  world.RunFor(3.0);
  return 0;
}
