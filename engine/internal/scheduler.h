#pragma once
// Delayed calls by name and routines of one World; components reach it through their own
// Invoke and StartRoutine, and the World runs it in the frame's late phase.
//
//   component.Invoke("Hide", 1.0f);            // Hide() one game second from now
//   component.StartRoutine(Blink(light));      // runs at once up to its first wait
//
// Both are bound to their component: a delayed call never runs once its component is marked
// for destruction; a routine stops when its object is deactivated or destroyed. Their due times
// are reached by the rule of Time::Reached, as the timer scheduler's are.
//
// Ending a routine destroys its coroutine frame, and the destructors of what the frame holds
// may run any code: start and stop routines, create, deactivate and destroy objects. A frame is
// therefore destroyed only after its record reads as ended and while no reference into the
// list of routines is held, so nothing that code does can disturb the walk that ended it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace engine {

class Component;
class World;

class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Delayed calls: the method registered under `method` on c's type, after `delay` game
  // seconds, then every `interval` seconds (interval < 0: once).
  void Invoke(Component& c, std::string_view method, float delay, float interval);
  /// Cancels c's pending calls of `method` (every one of c's when empty).
  void CancelInvoke(const Component& c, std::string_view method);
  bool IsInvoking(const Component& c, std::string_view method) const;
  /// Runs the calls due on the game clock. A call that can never run (no such method, or one
  /// that takes a value, which a delayed call does not pass) is reported once and dropped.
  void RunDelayedCalls();

  // Routines.
  /// Runs the routine up to its first wait; its handle, inactive when it ended there or was
  /// refused (its object inactive, or the World being torn down).
  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(std::uint64_t id);
  /// Whether the routine `id` has not ended.
  bool Running(std::uint64_t id);
  void StopAllOf(const Component& owner);
  /// Resumes the routines whose wait is over.
  void RunRoutines();

  /// Drops the records of ended calls and routines; the end-of-frame flush runs it.
  void Sweep();
  /// Stops every routine and refuses new ones and new calls; for the World's teardown.
  void Close();

 private:
  struct DelayedCall {
    Ref<Component> target;
    std::string method;
    double from;  // game time of the Invoke: a repeating call's due times stay on its phase
    double due;
    float interval;  // < 0: once
    bool cancelled = false;
  };
  struct RoutineRecord {
    std::uint64_t id;  // ascending along the list
    Ref<Component> owner;
    Routine::Handle handle;  // empty once the frame is destroyed (or being destroyed)
    double from = 0;  // game time the current wait began
    double due = 0;
    bool running = false;
    bool stopped = false;
  };

  RoutineRecord* Find(std::uint64_t id);
  bool Resume(std::uint64_t id);
  /// Marks the record ended and takes its frame out of it, for the caller to destroy; an empty
  /// handle while the routine is running (it is destroyed when it next suspends).
  Routine::Handle End(RoutineRecord& r);
  static void DestroyFrames(std::vector<Routine::Handle>& frames);

  World& world_;
  std::vector<DelayedCall> delayed_;
  std::vector<RoutineRecord> routines_;
  std::uint64_t nextRoutineId_ = 1;
  bool closed_ = false;
  Lifeline life_ = std::make_shared<bool>(true);  // false once gone: handles then do nothing
};

}  // namespace engine
