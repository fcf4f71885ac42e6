/*
 * Keeps the scene tree and its component lists consistent while objects are re-parented,
 * reordered, switched on or off and given components. An object is owned by one list, its parent's
 * children_ or the World's roots, and parent_ has to name the owner of that list. Changes that can
 * alter a component's active state write their data first and then call the World's Reconcile or
 * ReconcileComponent. Component methods reach the World through owner_, so they need an attached
 * component.
 */
#include "engine/scene/object.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/internal/world_impl.h"
#include "engine/scene/guarded_call.h"
#include "engine/scene/scene_path.h"
#include "engine/scene/world.h"

namespace engine {
// ---- SceneObject -----------------------------------------------------------------------

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), tag_(&world.InternTag("Untagged")), transform_(*this) {}

void SceneObject::SetTag(std::string tag) { tag_ = &world_.InternTag(std::move(tag)); }

// The flag is cleared first, so a Ref to this object already reads as empty while the destructors
// of its children and components run.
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
  world_.impl_->Reconcile(*this);
}

// The walk starts at the parent, so an object is not its own child; SetParent therefore tests for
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
  // World values are derived through parent_, so they have to be read before it changes.
  const Vec3 worldPos = transform_.position();
  const float worldRot = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();

  auto& from = parent_ ? parent_->children_ : world_.impl_->roots;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Holding the pointer here keeps this object alive: the erase then destroys only an emptied
  // slot.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  world_.CountShapeChange();  // the chain above this object and everything below it is another
  (parent ? parent->children_ : world_.impl_->roots).push_back(std::move(self));

  // For example, a world rotation of 90 under a new parent turned by 30 becomes a local 60.
  if (keepWorld) transform_.SetWorldPlacement(worldPos, worldRot, worldScale);
  transform_.Changed();  // a new parent, whether or not the local values changed
  // Index walk: a hook may add components.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    GuardedCall("OnTransformParentChanged", &c, [&] { c.OnTransformParentChanged(); });
  }
  // Runs last, so enable and disable hooks see the finished move.
  world_.impl_->Reconcile(*this);
}

SceneObject* SceneObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

std::size_t SceneObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_.impl_->roots;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

void SceneObject::SetSiblingIndex(std::size_t index) {
  auto& list = parent_ ? parent_->children_ : world_.impl_->roots;
  const std::size_t from = siblingIndex();
  // The index is the final position, applied after the removal: in A B C D, moving A to 2 leaves B
  // C D and then gives B C A D. Too large a value means last.
  index = std::min(index, list.size() - 1);
  if (from == index) return;
  std::unique_ptr<SceneObject> self = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void SceneObject::SetAsLastSibling() {
  const auto& list = parent_ ? parent_->children_ : world_.impl_->roots;
  SetSiblingIndex(list.size() - 1);
}

SceneObject* SceneObject::Find(std::string_view path) const {
  // An empty path would otherwise end where it starts, at this object.
  return path.empty() ? nullptr : FindScenePath(world_, const_cast<SceneObject*>(this), path);
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
  // Bound before the move: argument order is unspecified, so typeid(*component) could meet an
  // emptied pointer. Through the reference it yields the dynamic type.
  const Component& c = *component;
  return Adopt(std::move(component), world_.types().FactsOf(typeid(c)));
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, FrameHooks hooks) {
  const Component& c = *component;
  return Adopt(std::move(component), world_.types().FactsOf(typeid(c), &hooks));
}

Component& SceneObject::Adopt(std::unique_ptr<Component> component, const TypeFacts& facts) {
  Component& c = *component;
  // Hooks may run inside ReconcileComponent and use the owner and type facts, so both are set
  // first.
  c.facts_ = &facts;
  c.owner_ = this;
  components_.push_back(std::move(component));
  world_.impl_->ReconcileComponent(c);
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
  world().impl_->ReconcileComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyPending_ && owner_->activeInHierarchy(); }

void Component::Invoke(std::string_view method, float delay) {
  world().impl_->scheduler.Invoke(*this, method, delay, -1);
}

void Component::InvokeRepeating(std::string_view method, float delay, float interval) {
  // Clamped to 0 so a negative interval cannot pass for the -1 that Invoke sends for a single
  // call.
  world().impl_->scheduler.Invoke(*this, method, delay, std::max(interval, 0.0f));
}

void Component::CancelInvoke(std::string_view method) { world().impl_->scheduler.CancelInvoke(*this, method); }

bool Component::IsInvoking(std::string_view method) const { return world().impl_->scheduler.IsInvoking(*this, method); }

RoutineHandle Component::StartRoutine(Routine routine) {
  return world().impl_->scheduler.Start(*this, std::move(routine));
}

void Component::StopAllRoutines() { world().impl_->scheduler.StopAllOf(*this); }

}  // namespace engine
