/*
 * Moves floats and transform positions towards a target over time, one step per call of Late.
 * Float and Move pack the work of a tween into closures on a heap record, and Add numbers the
 * record, indexes it by id in live_ and appends it to records_. Handles carry just the id, so
 * their calls look the record up again and do nothing once it has left live_. Ending a tween takes
 * two stages: Retire drops it from the index at once, and the end of Late frees the record.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/log.h"

namespace engine {

// At t = 0.5 OutQuad gives 0.75 and OutExpo 0.96875. OutExpo's formula would reach only about
// 0.999 at 1, so the early return is what makes the end exact.
float Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::OutExpo: return 1 - std::exp2(-10 * t);
  }
  return t;
}

struct Tweens::Record {
  std::uint64_t id = 0;
  std::uint64_t madeInFrame = 0;
  float duration = 0;
  double elapsed = 0;
  Ease ease = Ease::OutQuad;
  bool started = false;
  bool dead = false;
  std::function<void()> begin;                  // reads the start value
  std::function<void(float eased, bool end)> write;
  std::function<void()> done;
  std::vector<Ref<SceneObject>> objects;
  std::vector<Ref<Component>> components;

  // One lost binding is enough to stop the tween; with no bindings at all it is never stopped this
  // way.
  bool BindingsAlive() const {
    for (const auto& o : objects)
      if (!o || o->destroyPending()) return false;
    for (const auto& c : components)
      if (!c || c->destroyPending()) return false;
    return true;
  }
};

namespace {

// Fifty frames of 0.02f sum to about 0.99999998, so without this slack a one-second tween would
// need a 51st frame.
constexpr double kEndTolerance = 1e-6;  // float frame times summed over many frames

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

void LogTweenError(const char* what, const std::string& detail) {
  LogError(std::string("Exception in tween ") + what + (detail.empty() ? "" : ": " + detail));
}

// Runs a tween callback; false when it threw (already logged).
template <class F>
bool Guarded(const char* what, F&& f) {
  // Nothing thrown may leave Late, or the remaining tweens would miss their step and the final
  // erase would be skipped.
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    LogTweenError(what, e.what());
  } catch (...) {
    LogTweenError(what, "");
  }
  return false;
}

}  // namespace

// ---- handle ----------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
  Tweens* t = tweens();
  return t && t->IsActive(id_);
}

void TweenHandle::Kill() {
  if (Tweens* t = tweens()) t->Kill(id_);
}

// Late reads the ease at every step, so a change midway applies to the whole elapsed fraction and
// the value can jump.
TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (Tweens* t = tweens())
    if (auto* r = t->Find(id_)) r->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> done) {
  if (Tweens* t = tweens())
    if (auto* r = t->Find(id_)) r->done = std::move(done);
  return *this;
}

TweenHandle& TweenHandle::BindTo(const Ref<SceneObject>& object) {
  if (Tweens* t = tweens())
    if (auto* r = t->Find(id_)) r->objects.push_back(object);
  return *this;
}

TweenHandle& TweenHandle::BindTo(const Ref<Component>& component) {
  if (Tweens* t = tweens())
    if (auto* r = t->Find(id_)) r->components.push_back(component);
  return *this;
}

// ---- system ----------------------------------------------------------------------------

Tweens::Tweens(World& world) : world_(world) {}

Tweens::~Tweens() { *life_ = false; }

Tweens::Record* Tweens::Find(std::uint64_t id) const {
  auto it = live_.find(id);
  return it == live_.end() ? nullptr : it->second;
}

// The record itself must stay in records_: Late may be walking the list, or running a closure that
// this very record owns.
void Tweens::Retire(Record& r) {
  r.dead = true;
  live_.erase(r.id);
}

// The index keeps a raw pointer, which stays good when records_ grows because only the unique_ptr
// moves, not the record.
TweenHandle Tweens::Add(std::unique_ptr<Record> record) {
  record->id = nextId_++;
  record->madeInFrame = world_.time().frameCount;
  const std::uint64_t id = record->id;
  live_[id] = record.get();
  records_.push_back(std::move(record));
  return TweenHandle(this, life_, id);
}

TweenHandle Tweens::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  auto r = std::make_unique<Record>();
  r->duration = duration;
  // Shared by both closures: begin fills it at the first step, write reads it at each one.
  auto from = std::make_shared<float>(0);
  r->begin = [from, get = std::move(get)] { *from = get ? get() : 0; };
  r->write = [from, to, set = std::move(set)](float e, bool end) {
    if (set) set(end ? to : Lerp(*from, to, e));
  };
  return Add(std::move(r));
}

TweenHandle Tweens::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                          const Ref<Component>& owner) {
  return Float(std::move(get), std::move(set), to, duration).BindTo(owner);
}

TweenHandle Tweens::Move(Transform& transform, int axis, Vec3 to, float duration) {
  auto r = std::make_unique<Record>();
  r->duration = duration;
  r->objects.push_back(transform.object().ref());
  auto from = std::make_shared<Vec3>();
  Transform* t = &transform;  // valid while the bound object lives, which every step checks
  r->begin = [from, t] { *from = t->localPosition(); };
  r->write = [from, t, axis, to](float e, bool end) {
    // Read afresh at each step, so a single-axis tween keeps what others have written to the
    // remaining axes meanwhile.
    Vec3 p = t->localPosition();
    const Vec3 v = end ? to : Vec3{Lerp(from->x, to.x, e), Lerp(from->y, to.y, e), Lerp(from->z, to.z, e)};
    if (axis == 0)
      p.x = v.x;
    else if (axis == 1)
      p.y = v.y;
    else
      p = v;
    t->SetLocalPosition(p);
  };
  return Add(std::move(r));
}

TweenHandle Tweens::LocalMove(Transform& transform, Vec3 to, float duration) {
  return Move(transform, -1, to, duration);
}
TweenHandle Tweens::LocalMoveX(Transform& transform, float to, float duration) {
  return Move(transform, 0, {to, 0, 0}, duration);
}
TweenHandle Tweens::LocalMoveY(Transform& transform, float to, float duration) {
  return Move(transform, 1, {0, to, 0}, duration);
}

void Tweens::Kill(std::uint64_t id) {
  if (Record* r = Find(id)) Retire(*r);  // freed after the current or next step
}

bool Tweens::IsActive(std::uint64_t id) const { return Find(id) != nullptr; }

std::size_t Tweens::activeCount() const { return live_.size(); }

void Tweens::Late(float dt) {
  const std::uint64_t frame = world_.time().frameCount;
  // Tweens made by the callbacks below are appended past `n`; they start next frame anyway.
  const std::size_t n = records_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A callback that starts a tween may reallocate records_; this reference survives because it
    // names the heap record, not the vector's slot.
    Record& r = *records_[i];
    if (r.dead || r.madeInFrame >= frame) continue;
    // Checked ahead of begin and write, as both may use a transform that is gone along with its
    // object.
    if (!r.BindingsAlive()) {
      Retire(r);
      continue;
    }
    if (!r.started) {
      r.started = true;
      if (!Guarded("start", r.begin)) {
        Retire(r);
        continue;
      }
    }
    r.elapsed += dt;
    // A zero, negative or NaN duration ends at the first step, which also keeps it out of the
    // division below. Otherwise, with duration 1, dt 0.25 and OutQuad, the first step has t = 0.25
    // and eased = 0.4375, so a float going from 0 to 8 is set to 3.5.
    const bool end = !(r.duration > 0) || r.elapsed + kEndTolerance >= r.duration;
    const float eased = end ? 1.0f : Evaluate(r.ease, static_cast<float>(r.elapsed / r.duration));
    if (!Guarded("step", [&] { r.write(eased, end); })) {
      Retire(r);
      continue;
    }
    if (!end || r.dead) continue;  // a step may kill its own tween: no completion then
    // Retired before the completion runs, so that callback already sees its own handle as
    // inactive.
    Retire(r);
    std::function<void()> done = std::move(r.done);
    if (done) Guarded("completion", done);
  }
  records_.erase(std::remove_if(records_.begin(), records_.end(), [](const auto& r) { return r->dead; }),
                 records_.end());
}

}  // namespace engine
