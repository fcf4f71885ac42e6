/*
 * Places objects in a tree and turns calls on them into work for the World. Each transform stores
 * only values relative to its parent; world position, rotation and scale are worked out on demand
 * by walking the parent chain, so moving an object needs no update below it. An object is owned by
 * its parent's child list, or by the World's root list when it has no parent, and owns its
 * components. Changes to active state, enabled state or parent are stored first and then handed to
 * the World to reconcile, while delayed calls, routines and messages are forwarded to it.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Most transforms are not rotated: they skip the trigonometry.
void CosSin(float degrees, float& c, float& s) {
  if (degrees == 0) {
    c = 1;
    s = 0;
    return;
  }
  const float r = degrees * kDegToRad;
  c = std::cos(r);
  s = std::sin(r);
}

// Scales, then turns, then shifts; z is only scaled and shifted. With scale (2,1,1), rotation 90
// and position (5,0,0), the point (1,0,0) becomes (2,0,0), then (0,2,0), then (5,2,0), up to float
// rounding.
Vec3 ToParentSpace(const Transform& t, Vec3 p) {
  float c, s;
  CosSin(t.localRotation(), c, s);
  const Vec3 sc = t.localScale(), lp = t.localPosition();
  const float x = p.x * sc.x, y = p.y * sc.y;
  return {x * c - y * s + lp.x, x * s + y * c + lp.y, p.z * sc.z + lp.z};
}

// An axis scaled to zero has no inverse; 0 keeps infinities and NaN out of the transforms.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }

// Undoes ToParentSpace in reverse order: shift back, turn by the negated angle, divide by the
// scale. The order matters, since the scale applies along the object's own axes.
Vec3 FromParentSpace(const Transform& t, Vec3 q) {
  const Vec3 d = q - t.localPosition();
  float c, s;
  CosSin(-t.localRotation(), c, s);
  const Vec3 sc = t.localScale();
  return {SafeDiv(d.x * c - d.y * s, sc.x), SafeDiv(d.x * s + d.y * c, sc.y), SafeDiv(d.z, sc.z)};
}

}  // namespace

// ---- Transform -------------------------------------------------------------------------

Vec3 Transform::LocalToParent(Vec3 local) const { return ToParentSpace(*this, local); }
Vec3 Transform::ParentToLocal(Vec3 inParent) const { return FromParentSpace(*this, inParent); }

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = ToParentSpace(*this, local);
  for (SceneObject* o = owner_.parent(); o; o = o->parent()) p = ToParentSpace(o->transform(), p);
  return p;
}

// Recurses up to the root first, so the outermost transform is undone first, the opposite order to
// TransformPoint's loop.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  SceneObject* parent = owner_.parent();
  const Vec3 inParent = parent ? parent->transform().InverseTransformPoint(world) : world;
  return FromParentSpace(*this, inParent);
}

// The local position is already in the parent's space, so the object's own rotation and scale play
// no part.
Vec3 Transform::position() const {
  SceneObject* parent = owner_.parent();
  return parent ? parent->transform().TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
  SceneObject* parent = owner_.parent();
  localPosition_ = parent ? parent->transform().InverseTransformPoint(world) : world;
}

// Plain sum of degrees, not wrapped: 270 under a parent at 180 reads 450.
float Transform::rotation() const {
  float r = localRotation_;
  for (SceneObject* o = owner_.parent(); o; o = o->parent()) r += o->transform().localRotation();
  return r;
}

// Multiplies axis by axis and ignores rotation, so below a turned, unevenly scaled parent it can't
// describe the real shape exactly.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (SceneObject* o = owner_.parent(); o; o = o->parent()) {
    const Vec3 p = o->transform().localScale();
    s = {s.x * p.x, s.y * p.y, s.z * p.z};
  }
  return s;
}

// ---- SceneObject -----------------------------------------------------------------------

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
  *life_ = false;
  // Children first, then own components, so nothing below outlives its parent.
  children_.clear();
  components_.clear();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_.Reconcile(*this);
}

// Starts at the parent, so an object doesn't count as its own child; SetParent therefore tests for
// itself separately.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == this || (parent && parent->IsChildOf(*this))) {
    LogError("SetParent: '" + name_ + "' cannot become a child of itself or of its own descendant");
    return;
  }
  // Read before relinking, because these walk the parent chain that is about to change.
  const Vec3 worldPos = transform_.position();
  const float worldRot = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();

  auto& from = parent_ ? parent_->children_ : world_.roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Ownership is taken out before the erase; erasing a slot that still held the object would
  // destroy it in the middle of its own method.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  (parent ? parent->children_ : world_.roots_).push_back(std::move(self));

  // Runs after parent_ is switched, as SetPosition converts through the current parent. A world
  // rotation of 30 under a parent at 90 gives local -60; a world scale of 2 under 4 gives 0.5.
  // Without keepWorld the local values stay and the object may jump.
  if (keepWorld) {
    transform_.SetPosition(worldPos);
    const float parentRot = parent ? parent->transform().rotation() : 0;
    const Vec3 ps = parent ? parent->transform().lossyScale() : Vec3{1, 1, 1};
    transform_.SetLocalRotation(worldRot - parentRot);
    transform_.SetLocalScale({SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)});
  }
  // Index walk: a hook may add components.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    // A throwing hook is logged and swallowed, so the remaining components are still told and the
    // reconcile below still runs.
    try {
      c.OnTransformParentChanged();
    } catch (const std::exception& e) {
      LogError("Exception in OnTransformParentChanged of '" + name_ + "': " + e.what());
    } catch (...) {
      LogError("Exception in OnTransformParentChanged of '" + name_ + "'");
    }
  }
  // The new chain may have a different active state, so this comes once the tree is linked again.
  world_.Reconcile(*this);
}

SceneObject* SceneObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

std::size_t SceneObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_.roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

// The index is the final position, counted with the object already taken out, and is clamped to
// the last place. In A B C D, moving A to 2 leaves B C D, then gives B C A D.
void SceneObject::SetSiblingIndex(std::size_t index) {
  auto& list = parent_ ? parent_->children_ : world_.roots_;
  const std::size_t from = siblingIndex();
  index = std::min(index, list.size() - 1);
  if (from == index) return;
  std::unique_ptr<SceneObject> self = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void SceneObject::SetAsLastSibling() {
  const auto& list = parent_ ? parent_->children_ : world_.roots_;
  SetSiblingIndex(list.size() - 1);
}

// Follows child names separated by slashes, active or not. The first child with a matching name is
// taken without backtracking: if two are called "a" and only the second holds "b", "a/b" yields
// null. A trailing slash is ignored.
SceneObject* SceneObject::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const SceneObject* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const SceneObject* next = nullptr;
    for (auto& c : at->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<SceneObject*>(at);
}

// The component must not be null. Its owner is set and it is listed before the World hears of it;
// the reference outlives the move because the heap object stays put.
Component& SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  world_.OnAttached(c);
  return c;
}

bool SceneObject::IsComponentGone(const Component& c) { return c.destroyPending_; }

int SceneObject::SendMessage(std::string_view name, const Value& value) {
  return world_.CallMethod(*this, name, value);
}

// ---- Component -------------------------------------------------------------------------

Component::~Component() { *life_ = false; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  world().ReconcileComponent(*this);
}

// A component waiting to be destroyed already counts as off, though it still exists.
bool Component::isActiveAndEnabled() const { return enabled_ && !destroyPending_ && owner_->activeInHierarchy(); }

// The -1 in place of an interval marks a call that doesn't repeat.
void Component::Invoke(std::string_view method, float delay) { world().AddDelayedCall(*this, method, delay, -1); }

void Component::InvokeRepeating(std::string_view method, float delay, float interval) {
  // Clamped so that a negative interval can't be taken for the one-shot marker that Invoke passes.
  world().AddDelayedCall(*this, method, delay, std::max(interval, 0.0f));
}

void Component::CancelInvoke(std::string_view method) { world().CancelDelayedCalls(*this, method); }

bool Component::IsInvoking(std::string_view method) const { return world().HasDelayedCall(*this, method); }

std::uint64_t Component::StartRoutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(std::uint64_t id) { world().StopRoutine(id); }

void Component::StopAllRoutines() { world().StopRoutinesOf(*this); }

}  // namespace engine
