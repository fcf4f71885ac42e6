#pragma once
// Routines: C++20 coroutines run by the World on a component.
//
//   engine::Routine Blink(Light& l) { l.On(); co_await engine::WaitSeconds{1}; l.Off(); }
//   engine::RoutineHandle blink = component.StartRoutine(Blink(light));  ...  blink.Cancel();
//
// A routine runs synchronously up to its first wait; waits count game seconds (time scale
// applies) and resume in the frame's routine phase. It ends when its body returns, when its
// handle cancels it, or when its component's object is deactivated or destroyed.
//
// A routine's coroutine frame comes from the thread's BlockPool and goes back to it when the
// routine ends: a routine started again and again (a boss's attack at every visit) reuses the
// frame of the one before.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>  // libc++ 13 (the web build's): the same types, still experimental
#endif

#include "engine/internal/block_pool.h"
#include "engine/scene/handle.h"

namespace engine {

#if __has_include(<coroutine>)
using std::coroutine_handle;
using std::suspend_always;
#else
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
#endif

class Routine {
 public:
  struct promise_type {
    double waitSeconds = 0;  // set by the awaiter at each suspension
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coroutine_handle<promise_type>::from_promise(*this)); }
    suspend_always initial_suspend() noexcept { return {}; }
    suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    static void* operator new(std::size_t size) { return BlockPool::Take(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { BlockPool::Give(frame, size); }
  };
  using Handle = coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Gives up ownership of the coroutine frame (the World takes it).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

class Scheduler;

/// Refers to one started routine, as a TimerHandle and a TweenHandle refer to theirs: Active()
/// until it has ended (returned, thrown, cancelled, or its object deactivated or destroyed),
/// Cancel() ends it. Cheap to copy; a call on a handle whose routine or World is gone does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool Active() const;
  void Cancel();

 private:
  friend class Scheduler;
  RoutineHandle(Ref<Scheduler> scheduler, std::uint64_t id) : scheduler_(std::move(scheduler)), id_(id) {}

  Ref<Scheduler> scheduler_;  // empty once the World's scheduler is gone
  std::uint64_t id_ = 0;
};

/// Suspends the routine for `seconds` of game time (0: until the next frame's routine phase).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
  void await_resume() const noexcept {}
};

}  // namespace engine
