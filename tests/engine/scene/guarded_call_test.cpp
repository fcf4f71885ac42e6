// Every callback the engine runs for content writes what it throws as the one error line of
// GuardedCall, whichever runner called it, and the frame goes on.
#include "engine/scene/guarded_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/pointer.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"
#include "engine/time/timers.h"
#include "engine/time/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_types.h"

namespace enginetest {
namespace {

using engine::World;

// Throws from whichever hook or handler the case arms.
class Thrower : public engine::Component, public engine::PointerClickHandler {
 public:
  std::function<void()> onUpdate, onParentChanged, onClick;
  // Reached by its registered name, through Invoke and SendMessage, and not through an armed
  // function.
  void Boom() { throw std::runtime_error("bad call"); }
  void OnPointerClick(const engine::PointerEventData&) override { Run(onClick); }

 protected:
  void OnUpdate() override { Run(onUpdate); }
  void OnTransformParentChanged() override { Run(onParentChanged); }

 private:
  // A function that was not armed is empty, and calling an empty std::function would itself throw.
  // The check keeps the unarmed hooks quiet, so the error seen comes from the armed one.
  static void Run(const std::function<void()>& f) {
    if (f) f();
  }
};

// Waits before it throws, so the exception leaves from a later resumption inside a frame and not
// from the call that started the routine.
engine::Routine Breaks() {
  co_await engine::WaitSeconds{0.05};
  throw std::runtime_error("routine broke");
}

struct Case {
  const char* name;
  std::function<void(World&, Thrower&)> arm;  // makes the throw happen within the next frames
  std::string line;                           // the one error line expected
};

TEST(GuardedCall, WhatACallbackThrowsIsOneLineNamingTheRunnerAndTheComponent) {
  const auto boom = [] { throw std::runtime_error("boom"); };
  const std::vector<Case> cases = {
      {"a lifecycle hook", [&](World&, Thrower& t) { t.onUpdate = boom; },
       "Exception in OnUpdate of 'it' (Thrower): boom"},
      {"a throw of no std::exception", [](World&, Thrower& t) { t.onUpdate = [] { throw 42; }; },
       "Exception in OnUpdate of 'it' (Thrower)"},
      {"the parent-changed hook",
       [&](World& w, Thrower& t) {
         // Armed before the object is moved, because the move is what triggers the hook.
         t.onParentChanged = boom;
         t.object().SetParent(&w.CreateObject("parent"));
       },
       "Exception in OnTransformParentChanged of 'it' (Thrower): boom"},
      {"a delayed call by name", [](World&, Thrower& t) { t.Invoke("Boom", 0.01f); },
       "Exception in Boom of 'it' (Thrower): bad call"},
      {"a message", [](World&, Thrower& t) { t.object().SendMessage("Boom"); },
       "Exception in Boom of 'it' (Thrower): bad call"},
      {"a routine", [](World&, Thrower& t) { t.StartRoutine(Breaks()); },
       "Exception in routine of 'it' (Thrower): routine broke"},
      {"a pointer handler",
       [&](World&, Thrower& t) {
         t.onClick = boom;
         engine::SendPointerClick(t.object(), engine::PointerEventData{});
       },
       "Exception in pointer handler of 'it' (Thrower): boom"},
      {"a widget's listener",
       [&](World&, Thrower& t) {
         // The expected line names Button, not Thrower: the listener's error is put down to the
         // component that owns the event.
         auto& button = t.object().AddComponent<engine::ui::Button>();
         button.onClick.AddListener(boom);
         button.onClick.Invoke();
       },
       "Exception in onClick listener of 'it' (Button): boom"},
      {"a timer callback", [&](World& w, Thrower&) { w.System<engine::TimerScheduler>().In(0.01f, boom); },
       "Exception in timer callback: boom"},
      {"a tween bound to a component",
       [&](World& w, Thrower& t) {
         // The setter throws at a step of the tween. Binding it to t.ref() is what lets the line
         // name the object; the next case has no binding, and its line ends after the runner's
         // name.
         w.System<engine::Tweens>().Float([] { return 0.0f; }, [&](float) { boom(); }, 1, 0.1f, t.ref());
       },
       "Exception in tween step of 'it' (Thrower): boom"},
      {"a tween's completion, bound to nothing",
       [&](World& w, Thrower&) {
         w.System<engine::Tweens>().Float([] { return 0.0f; }, [](float) {}, 1, 0.02f).OnComplete(boom);
       },
       "Exception in tween completion: boom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so nothing armed earlier can throw into the next one's log.
    World world;
    engine::ui::RegisterTypes(world.types());
    world.types().Register<Thrower>("Thrower").Method("Boom", &Thrower::Boom);
    Thrower& t = world.CreateObject("it").AddComponent<Thrower>();
    // Lets the component have its first frame before anything is armed or captured.
    world.Frame(1.0f / 60);
    engine::LogCapture log;
    c.arm(world, t);
    // Longer than the longest delay above, the 0.1 second tween, so the delayed throws all fall
    // within it.
    world.RunFor(0.2);
    std::vector<std::string> errors;
    for (const engine::LogLine& l : log.Lines())
      if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
    // Has to stop the test here, as front() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    // Compares just the first error, since an armed OnUpdate can throw again in later frames.
    EXPECT_EQ(errors.front(), c.line);
    EXPECT_GT(world.time().frameCount, 10u) << "the frames went on";
  }
}

}  // namespace
}  // namespace enginetest
