#include "engine/internal/scheduler.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/guarded_call.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"

namespace engine {

Scheduler::~Scheduler() {
  Close();
  *life_ = false;
}

// ---- delayed calls -----------------------------------------------------------------------

void Scheduler::Invoke(Component& c, std::string_view method, float delay, float interval) {
  if (closed_) return;
  const double now = world_.time().time;
  delayed_.push_back({c.ref(), std::string(method), now, now + std::max(delay, 0.0f), interval});
}

void Scheduler::CancelInvoke(const Component& c, std::string_view method) {
  for (DelayedCall& d : delayed_)
    if (d.target.get() == &c && (method.empty() || d.method == method)) d.cancelled = true;
}

bool Scheduler::IsInvoking(const Component& c, std::string_view method) const {
  return std::any_of(delayed_.begin(), delayed_.end(),
                     [&](const DelayedCall& d) { return !d.cancelled && d.target.get() == &c && d.method == method; });
}

void Scheduler::RunDelayedCalls() {
  const double now = world_.time().time;
  // Calls added by the methods below are appended past `n` and wait for the next frame.
  const std::size_t n = delayed_.size();
  for (std::size_t i = 0; i < n; ++i) {
    DelayedCall& d = delayed_[i];
    if (d.cancelled || !Time::Reached(d.due, d.from, now)) continue;
    Component* c = d.target.get();
    if (!c || c->destroyPending()) {
      d.cancelled = true;
      continue;
    }
    const std::string method = d.method;
    if (d.interval < 0)
      d.cancelled = true;
    else
      d.due += std::max(static_cast<double>(d.interval), 1e-6);
    const ComponentType* type = world_.types().Of(*c);
    const MethodBinding* m = type ? type->FindMethod(method) : nullptr;
    if (!m || m->takesValue) {
      const std::string where = "'" + world_.types().NameOf(*c) + "' on '" + c->object().name() + "'";
      if (!m)
        LogError("Delayed call: " + where + " has no method '" + method + "'");
      else
        LogWarning("Delayed call of '" + method + "' on " + where + " does not run: the method takes a value (" +
                   std::string(m->parameter) + ") and a delayed call passes none");
      delayed_[i].cancelled = true;  // a repeating call would fail the same way every time
      continue;
    }
    GuardedCall(method, c, [&] { m->call(*c, Value{}); });
  }
}

// ---- routines ----------------------------------------------------------------------------

RoutineHandle Scheduler::Start(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (closed_ || !owner.object().activeInHierarchy() || owner.destroyPending()) {
    if (!closed_) LogError("Routine not started: '" + owner.object().name() + "' is inactive");
    h.destroy();
    return {};
  }
  const std::uint64_t id = nextRoutineId_++;
  routines_.push_back({id, owner.ref(), h});
  return Resume(id) ? RoutineHandle(Ref<Scheduler>(this, life_), id) : RoutineHandle{};
}

bool Scheduler::Running(std::uint64_t id) {
  const RoutineRecord* r = Find(id);
  return r && !r->stopped;
}

bool RoutineHandle::Active() const {
  Scheduler* s = scheduler_.get();
  return s && s->Running(id_);
}

void RoutineHandle::Cancel() {
  if (Scheduler* s = scheduler_.get()) s->Stop(id_);
}

Scheduler::RoutineRecord* Scheduler::Find(std::uint64_t id) {
  auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                             [](const RoutineRecord& r, std::uint64_t v) { return r.id < v; });
  return it != routines_.end() && it->id == id ? &*it : nullptr;
}

// Runs a routine to its next wait. False when it ended (or was stopped) and its frame is gone.
// The routine may start others, which moves the records: this one is found again by id.
bool Scheduler::Resume(std::uint64_t id) {
  RoutineRecord* r = Find(id);
  Routine::Handle h = r->handle;  // resume() and destroy() are not const in every library
  r->running = true;
  h.resume();
  r = Find(id);
  r->running = false;
  if (std::exception_ptr error = h.promise().error) {
    GuardedCall("routine", r->owner.get(), [&] { std::rethrow_exception(error); });
    r->stopped = true;
  }
  if (h.done() || r->stopped) {
    r->stopped = true;
    r->handle = {};
    h.destroy();  // may run any code; the record is not touched again
    return false;
  }
  r->from = world_.time().time;
  r->due = r->from + h.promise().waitSeconds;
  return true;
}

Routine::Handle Scheduler::End(RoutineRecord& r) {
  r.stopped = true;
  if (r.running) return {};  // Resume destroys it when it suspends
  return std::exchange(r.handle, {});
}

void Scheduler::DestroyFrames(std::vector<Routine::Handle>& frames) {
  for (Routine::Handle h : frames)
    if (h) h.destroy();
}

void Scheduler::Stop(std::uint64_t id) {
  RoutineRecord* r = Find(id);
  if (!r || r->stopped) return;
  if (Routine::Handle h = End(*r)) h.destroy();
}

void Scheduler::StopAllOf(const Component& owner) {
  std::vector<Routine::Handle> frames;
  for (RoutineRecord& r : routines_)
    if (!r.stopped && r.owner.get() == &owner) frames.push_back(End(r));
  DestroyFrames(frames);
}

void Scheduler::RunRoutines() {
  const double now = world_.time().time;
  // Routines started by the ones resumed here are appended past `n`; they ran their first step
  // already and wait for their own due time.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineRecord& r = routines_[i];
    if (r.stopped || r.running) continue;
    if (!r.owner) {
      if (Routine::Handle h = End(r)) h.destroy();
      continue;
    }
    if (!Time::Reached(r.due, r.from, now)) continue;
    Resume(r.id);
  }
}

void Scheduler::Sweep() {
  // Most frames end nothing: a plain look first (the lists are short).
  auto gone = [](const DelayedCall& d) { return d.cancelled || !d.target; };
  auto ended = [](const RoutineRecord& r) { return r.stopped && !r.running && !r.handle; };
  for (const DelayedCall& d : delayed_)
    if (gone(d)) {
      std::erase_if(delayed_, gone);
      break;
    }
  for (const RoutineRecord& r : routines_)
    if (ended(r)) {
      std::erase_if(routines_, ended);
      break;
    }
}

void Scheduler::Close() {
  closed_ = true;
  delayed_.clear();
  // Frames released here cannot start routines any more, so this ends.
  std::vector<Routine::Handle> frames;
  for (RoutineRecord& r : routines_)
    if (!r.stopped) frames.push_back(End(r));
  DestroyFrames(frames);
  routines_.clear();
}

}  // namespace engine
