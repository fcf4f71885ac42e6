#include "engine/time/timers.h"

#include <algorithm>

#include "engine/internal/block_pool.h"
#include "engine/scene/guarded_call.h"

namespace engine {

float TimerEvent::Remaining() const {
  if (!pending_) return 0.0f;
  const double left = due_ - clock_.time;
  return left > 0 ? static_cast<float>(left) : 0.0f;
}

void TimerEvent::Destroy() {
  pending_ = false;
  // Moved out first: the callback's captures may call back into the scheduler when released.
  TimerCallback released = std::move(callback_);
  callback_ = nullptr;
}

bool TimerHandle::Active() const {
  std::shared_ptr<TimerEvent> e = event_.lock();
  return e && e->Pending();
}

float TimerHandle::Duration() const {
  std::shared_ptr<TimerEvent> e = event_.lock();
  return e ? e->Remaining() : 0.0f;
}

void TimerHandle::Cancel() {
  if (std::shared_ptr<TimerEvent> e = event_.lock()) e->Cancel();
  event_.reset();
}

std::shared_ptr<TimerEvent> TimerScheduler::Make(float delay, TimerCallback callback) {
  // The clock already holds the current frame's time: counting starts with the next frame.
  // The event and its count share one pooled block, given back once the last handle lets go.
  const double now = clock_.time;
  const double due = now + std::max(static_cast<double>(delay), 0.0);
  auto event = std::allocate_shared<TimerEvent>(PoolAllocator<TimerEvent>{}, clock_, now, due, std::move(callback));
  events_.push_back(event);
  return event;
}

void TimerScheduler::In(float delay, TimerCallback callback, TimerHandle& handle) {
  handle.Cancel();
  handle.event_ = Make(delay, std::move(callback));
}

void TimerScheduler::In(float delay, TimerCallback callback) { Make(delay, std::move(callback)); }

void TimerScheduler::CancelAll() {
  for (auto& e : events_) e->Cancel();
}

void TimerScheduler::DestroyAll() {
  // Index walk over the events present now: releasing a callback may schedule new ones.
  const std::size_t n = events_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<TimerEvent> e = events_[i];
    e->Destroy();
  }
  if (!advancing_)
    events_.erase(std::remove_if(events_.begin(), events_.end(), [](const auto& e) { return !e->Pending(); }),
                  events_.end());
}

std::size_t TimerScheduler::Count() const {
  return static_cast<std::size_t>(
      std::count_if(events_.begin(), events_.end(), [](const auto& e) { return e->Pending(); }));
}

void TimerScheduler::Late(float) {
  // Events scheduled by the callbacks below are appended past `n` and wait for the next pass.
  advancing_ = true;
  const double now = clock_.time;
  const std::size_t n = events_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<TimerEvent> e = events_[i];  // kept alive while its callback runs
    if (!e->pending_ || !Time::Reached(e->due_, e->from_, now)) continue;
    // Ended before the call, so the callback sees its handle inactive and may rebind it.
    e->pending_ = false;
    TimerCallback callback = std::move(e->callback_);
    e->callback_ = nullptr;
    if (!callback) continue;
    GuardedCall("timer callback", CallSite{}, callback);
  }
  advancing_ = false;
  // Ended events leave here, never during the walk; releasing a cancelled event's callback may
  // schedule more, so they are let go from a list of their own (kept for its room: no
  // allocation once warm), after the pending ones have closed up in order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < events_.size(); ++i) {
    if (!events_[i]->Pending())
      ended_.push_back(std::move(events_[i]));
    else if (kept++ != i)
      events_[kept - 1] = std::move(events_[i]);
  }
  events_.resize(kept);
  ended_.clear();
}

}  // namespace engine
