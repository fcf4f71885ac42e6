#pragma once
// The timer scheduler: delayed callbacks on game time, tracked through handles.
//
//   engine::TimerHandle h;                       // owned by the caller
//   world.System<engine::TimerScheduler>().In(3, [] { ShowPanel(); }, h);
//   h.Active();     // true while the call is pending
//   h.Duration();   // game seconds it still has to wait
//   h.Cancel();     // it will not run
//
// Ownership: the scheduler owns its events; a handle only observes the one event it is bound
// to (weakly), and the scheduler never refers to handles. A handle may therefore be destroyed
// at any time, also from inside a callback, and may outlive the scheduler (it then reads as
// inactive). Destroying a handle does not cancel its event.
//
// Timing: an event is due `delay` seconds of game time after the frame it was scheduled in (its
// due time is kept on the World's game clock, and reached by the rule of Time::Reached, shared
// with delayed calls and routines), wherever in that frame it was scheduled: in a fixed step, a
// trigger contact, a per-frame hook or a callback of the pass itself. Once a
// frame, in the World's late phase before delayed calls and routines, the due events run. Its
// handle is inactive before the callback runs, so a callback may reuse the handle or cancel its
// own group. Callbacks may schedule, cancel and destroy events: nothing is skipped or run twice,
// and an event scheduled during the pass runs in a later frame's pass at the earliest.
// A callback that throws is logged as an error and the pass goes on.
//
// Callbacks are kept in place (InlineFunction) and events come from the BlockPool, so a game that
// keeps scheduling allocates nothing for it once warm, for callbacks that capture up to 48 bytes.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/internal/inline_function.h"
#include "engine/scene/world.h"

namespace engine {

using TimerCallback = InlineFunction<void()>;

class TimerScheduler;

/// One scheduled call. Owned by its scheduler; reach it through TimerHandle::Event().
class TimerEvent {
 public:
  /// Due at game time `due` of `clock` (set at its time `from`), which outlives the event (the
  /// World's time).
  TimerEvent(const Time& clock, double from, double due, TimerCallback callback)
      : clock_(clock), from_(from), due_(due), callback_(std::move(callback)) {}
  TimerEvent(const TimerEvent&) = delete;
  TimerEvent& operator=(const TimerEvent&) = delete;

  /// True until the event runs, is cancelled or is destroyed.
  bool Pending() const { return pending_; }
  /// Game seconds left while pending; 0 otherwise.
  float Remaining() const;
  /// The event will not run; its callback is released by the scheduler's next pass.
  void Cancel() { pending_ = false; }
  /// The event will not run and its callback (with everything it holds) is released now.
  void Destroy();

 private:
  friend class TimerScheduler;
  const Time& clock_;
  double from_;  // game time it was scheduled at
  double due_;   // game time
  TimerCallback callback_;
  bool pending_ = true;
};

/// A caller-owned view of at most one event at a time. Default: unbound (inactive).
class TimerHandle {
 public:
  TimerHandle() = default;
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  TimerHandle(TimerHandle&&) noexcept = default;
  TimerHandle& operator=(TimerHandle&&) noexcept = default;

  /// True while the bound event is pending (false before its callback runs).
  bool Active() const;
  /// While active, the game seconds the event still has to wait: the delay when scheduled,
  /// lowered by the game time of each frame after that one. 0 when not active.
  float Duration() const;
  /// Cancels the bound event if it is pending, and unbinds the handle.
  void Cancel();
  /// The bound event while the scheduler still holds it, else nullptr. Valid for the current
  /// call only (do not keep it).
  TimerEvent* Event() const { return event_.lock().get(); }

 private:
  friend class TimerScheduler;
  std::weak_ptr<TimerEvent> event_;
};

/// Delayed callbacks of one World, advanced on game time. Obtain with
/// world.System<TimerScheduler>().
class TimerScheduler : public WorldSystem {
 public:
  /// Runs before the World's delayed calls and routines in the late phase.
  static constexpr int kOrder = -10;

  explicit TimerScheduler(World& world) : clock_(world.time()) {}

  /// Calls `callback` once after `delay` game seconds (a delay of 0 or less: on the next pass),
  /// bound to `handle`. A pending event of `handle` is cancelled first. An empty callback makes
  /// an event that only times (Active and Duration work as usual).
  void In(float delay, TimerCallback callback, TimerHandle& handle);
  /// The same without a handle: it can only be stopped by CancelAll or DestroyAll.
  void In(float delay, TimerCallback callback);

  /// Cancels every pending event.
  void CancelAll();
  /// Destroys every event: none runs, and every callback is released now.
  void DestroyAll();

  /// Number of pending events.
  std::size_t Count() const;

  /// Runs the events due on the World's game clock (the frame's time is already on it).
  void Late(float dt) override;

 private:
  std::shared_ptr<TimerEvent> Make(float delay, TimerCallback callback);

  const Time& clock_;
  std::vector<std::shared_ptr<TimerEvent>> events_;  // in scheduling order; ended ones swept after a pass
  std::vector<std::shared_ptr<TimerEvent>> ended_;   // the sweep's, empty between passes
  bool advancing_ = false;
};

}  // namespace engine
