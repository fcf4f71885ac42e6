#include "engine/time/tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/internal/small_vector.h"
#include "engine/scene/guarded_call.h"

namespace engine {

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

// One tween. Records are kept for reuse once their tween is over (Tweens::spare_), so what a
// tween reads and writes lives in the record itself rather than in callbacks made for it.
struct Tweens::Record {
  std::uint64_t id = 0;
  std::uint64_t madeInFrame = 0;
  float duration = 0;
  double elapsed = 0;
  Ease ease = Ease::OutQuad;
  bool started = false;
  bool dead = false;
  // A float tween reads through `get` and writes through `set`; a move tween writes the local
  // position of `transform` (valid while the bound object lives, which every step checks):
  // one axis (0: x, 1: y) or all of it (-1). A float tween keeps its values in x.
  std::function<float()> get;
  std::function<void(float)> set;
  Transform* transform = nullptr;
  int axis = -1;
  Vec3 from{}, to{};
  std::function<void()> done;
  SmallVector<Ref<SceneObject>, 1> objects;
  SmallVector<Ref<Component>, 1> components;

  bool BindingsAlive() const {
    for (const auto& o : objects)
      if (!o || o->destroyPending()) return false;
    for (const auto& c : components)
      if (!c || c->destroyPending()) return false;
    return true;
  }
  /// What an error line names: the bound component, else the bound object.
  CallSite Site() const {
    if (!components.empty()) return components[0].get();
    if (!objects.empty()) return objects[0].get();
    return {};
  }
  void Begin() {
    if (transform)
      from = transform->localPosition();
    else
      from.x = get ? get() : 0;
  }
  void Write(float e, bool end);
  /// Back to a fresh record. The callbacks are moved out first and released last: what they hold
  /// may call back into the tweens when it goes.
  void Reset() {
    std::function<float()> oldGet = std::move(get);
    std::function<void(float)> oldSet = std::move(set);
    std::function<void()> oldDone = std::move(done);
    get = nullptr;
    set = nullptr;
    done = nullptr;
    objects.clear();
    components.clear();
    id = madeInFrame = 0;
    duration = 0;
    elapsed = 0;
    ease = Ease::OutQuad;
    started = dead = false;
    transform = nullptr;
    axis = -1;
    from = to = {};
  }
};

namespace {

constexpr double kEndTolerance = 1e-6;  // float frame times summed over many frames

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

void Tweens::Record::Write(float e, bool end) {
  if (!transform) {
    if (set) set(end ? to.x : Lerp(from.x, to.x, e));
    return;
  }
  Vec3 p = transform->localPosition();
  const Vec3 v = end ? to : Vec3{Lerp(from.x, to.x, e), Lerp(from.y, to.y, e), Lerp(from.z, to.z, e)};
  if (axis == 0)
    p.x = v.x;
  else if (axis == 1)
    p.y = v.y;
  else
    p = v;
  transform->SetLocalPosition(p);
}

// ---- handle ----------------------------------------------------------------------------

bool TweenHandle::Active() const {
  Tweens* t = tweens();
  return t && t->Active(id_);
}

void TweenHandle::Cancel() {
  if (Tweens* t = tweens()) t->Cancel(id_);
}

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
    if (auto* r = t->Find(id_)) r->objects.push_back(Ref<SceneObject>(object));
  return *this;
}

TweenHandle& TweenHandle::BindTo(const Ref<Component>& component) {
  if (Tweens* t = tweens())
    if (auto* r = t->Find(id_)) r->components.push_back(Ref<Component>(component));
  return *this;
}

// ---- system ----------------------------------------------------------------------------

Tweens::Tweens(World& world) : world_(world) {}

Tweens::~Tweens() { *life_ = false; }

// Records are in start order, so in ascending id order.
Tweens::Record* Tweens::Find(std::uint64_t id) const {
  auto it = std::lower_bound(records_.begin(), records_.end(), id,
                             [](const std::unique_ptr<Record>& r, std::uint64_t v) { return r->id < v; });
  return it != records_.end() && (*it)->id == id && !(*it)->dead ? it->get() : nullptr;
}

void Tweens::Retire(Record& r) {
  r.dead = true;
  --live_;
}

Tweens::Record& Tweens::Add(float duration) {
  std::unique_ptr<Record> r;
  if (spare_.empty()) {
    r = std::make_unique<Record>();
  } else {
    r = std::move(spare_.back());
    spare_.pop_back();
    r->Reset();  // already done when it was kept, unless a release gave it out early
  }
  r->id = nextId_++;
  r->madeInFrame = world_.time().frameCount;
  r->duration = duration;
  ++live_;
  records_.push_back(std::move(r));
  return *records_.back();
}

TweenHandle Tweens::HandleOf(const Record& r) { return TweenHandle(Ref<Tweens>(this, life_), r.id); }

TweenHandle Tweens::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  Record& r = Add(duration);
  r.get = std::move(get);
  r.set = std::move(set);
  r.to.x = to;
  return HandleOf(r);
}

TweenHandle Tweens::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                          const Ref<Component>& owner) {
  return Float(std::move(get), std::move(set), to, duration).BindTo(owner);
}

TweenHandle Tweens::Move(Transform& transform, int axis, Vec3 to, float duration) {
  Record& r = Add(duration);
  r.objects.push_back(transform.object().ref());
  r.transform = &transform;
  r.axis = axis;
  r.to = to;
  return HandleOf(r);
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

void Tweens::Cancel(std::uint64_t id) {
  if (Record* r = Find(id)) Retire(*r);  // freed after the current or next step
}

bool Tweens::Active(std::uint64_t id) const { return Find(id) != nullptr; }

std::size_t Tweens::activeCount() const { return live_; }

std::size_t Tweens::spareCount() const { return spare_.size(); }

void Tweens::Late(float dt) {
  const std::uint64_t frame = world_.time().frameCount;
  // Tweens made by the callbacks below are appended past `n`; they start next frame anyway.
  const std::size_t n = records_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Record& r = *records_[i];
    if (r.dead || r.madeInFrame >= frame) continue;
    if (!r.BindingsAlive()) {
      Retire(r);
      continue;
    }
    if (!r.started) {
      r.started = true;
      if (!GuardedCall("tween start", [&r] { return r.Site(); }, [&] { r.Begin(); })) {
        Retire(r);
        continue;
      }
    }
    r.elapsed += dt;
    const bool end = !(r.duration > 0) || r.elapsed + kEndTolerance >= r.duration;
    const float eased = end ? 1.0f : Evaluate(r.ease, static_cast<float>(r.elapsed / r.duration));
    if (!GuardedCall("tween step", [&r] { return r.Site(); }, [&] { r.Write(eased, end); })) {
      Retire(r);
      continue;
    }
    if (!end || r.dead) continue;  // a step may cancel its own tween: no completion then
    Retire(r);
    std::function<void()> done = std::move(r.done);
    if (done) GuardedCall("tween completion", [&r] { return r.Site(); }, done);
  }
  Sweep();
}

// The records of ended tweens leave the list in order and are kept for reuse; they are reset
// (their callbacks released) only once the list is whole again, as releasing may start tweens.
void Tweens::Sweep() {
  const std::size_t firstKept = spare_.size();
  std::size_t live = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i]->dead)
      spare_.push_back(std::move(records_[i]));
    else if (live++ != i)
      records_[live - 1] = std::move(records_[i]);
  }
  records_.resize(live);
  for (std::size_t i = firstKept; i < spare_.size(); ++i) spare_[i]->Reset();
}

}  // namespace engine
