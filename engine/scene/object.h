#pragma once
// Scene objects and components: the tree the game lives in.
//
//   engine::SceneObject& coin = world.CreateObject("Coin");  coin.AddComponent<engine::BoxCollider2D>();
//
// A SceneObject owns its components and its children; the World owns the roots. Objects are
// freed only at the end-of-frame flush (World::Destroy marks), so plain pointers stay valid for
// the rest of the current call chain; keep a Ref for anything held longer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/math.h"
#include "engine/internal/small_vector.h"
#include "engine/internal/type_facts.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "engine/scene/value.h"

namespace engine {

class Collider2D;
class Component;
class Routine;
class RoutineHandle;
class SceneObject;
class World;

class SceneObject {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& world() const { return world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return *tag_; }
  void SetTag(std::string tag);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// Own flag; the object is active in the hierarchy when it and every parent are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  /// Flips the own flag; components below that change state get enabled/disabled at once.
  void SetActive(bool active);

  /// True from World::Destroy until the object is freed at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  // Tree.
  SceneObject* parent() const { return parent_; }
  /// Re-parents (nullptr: to the root). keepWorld true keeps the world position, false keeps
  /// the local values. The object becomes the parent's last child.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t index) const;
  std::size_t siblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  /// Direct child by name, or a descendant by slash path ("Spine/EndEffect"); nullptr if none
  /// or for an empty path. The rules of engine/scene/scene_path.h: inactive objects are found,
  /// objects marked for destruction are not.
  SceneObject* Find(std::string_view path) const;
  bool IsChildOf(const SceneObject& ancestor) const;

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  /// Attaches a component; if the object is active in the hierarchy it is created (and enabled)
  /// before this returns.
  Component& Attach(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// The first T on this object or its nearest ancestor that has one.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  std::size_t componentCount() const { return components_.size(); }
  Component* component(std::size_t index) const { return components_[index].get(); }

  /// Sends a named message to every component here whose type answers `name`.
  /// Returns how many received it.
  int SendMessage(std::string_view name, const Value& value = {});

  Ref<SceneObject> ref() { return {this, life_}; }

 private:
  friend class World;
  friend class Component;
  static bool IsComponentGone(const Component& c);
  /// Attach for a component whose C++ type's hooks are known (AddComponent).
  Component& Attach(std::unique_ptr<Component> component, FrameHooks hooks);
  Component& Adopt(std::unique_ptr<Component> component, const TypeFacts& facts);

  World& world_;
  std::string name_;
  const std::string* tag_;  // the World's one copy of the text (few tags, many objects)
  Transform transform_;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool surviveSceneLoad_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  SmallVector<std::unique_ptr<Component>, 1> components_;  // most objects have one
  Lifeline life_ = std::make_shared<bool>(true);
};

/// A script attached to a scene object and driven by the World's lifecycle hooks.
///
/// Hook order: OnCreate once, when the object is first active in the hierarchy (also for a
/// disabled component); OnEnable/OnDisable each time "active in hierarchy and enabled" flips;
/// OnTransformParentChanged whenever the object is re-parented (active or not, before the
/// enable/disable hooks the move causes);
/// OnStart once, before the first OnFixedStep or OnUpdate; OnDestroy at the end-of-frame flush,
/// only for components that were created. Hooks may create, activate, deactivate and destroy
/// anything; an exception thrown from a hook is logged and the frame goes on.
class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  World& world() const { return owner_->world(); }

  /// Own flag; a disabled component gets no hooks but OnCreate and OnDestroy.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  /// True from World::Destroy (of it or its object) until it is freed at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  template <class T>
  T* GetComponent() const {
    return owner_->GetComponent<T>();
  }

  /// Calls the method registered under `name` after `delay` game seconds (then every
  /// `interval` seconds when repeating). Dropped when the component is destroyed.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float interval);
  /// Cancels the pending calls of `method` on this component (every one when empty).
  void CancelInvoke(std::string_view method = {});
  bool IsInvoking(std::string_view method) const;

  /// Starts a routine on this component: it runs at once up to its first wait; it stops when the
  /// object is deactivated or destroyed, or when its handle cancels it (the handle is inactive
  /// when the routine ended before its first wait).
  RoutineHandle StartRoutine(Routine routine);
  void StopAllRoutines();

  Ref<Component> ref() { return {this, life_}; }
  template <class T>
  Ref<T> refAs() {
    return {static_cast<T*>(this), life_};
  }

  /// This component as a T (a component type or an interface it implements), or nullptr. The
  /// answer comes from its type's memo (TypeFacts): a cast is made only for a type already
  /// known to be a T.
  template <class T>
  T* As() {
    if constexpr (std::is_base_of_v<T, Component>) {
      return this;
    } else {
      if (!facts_->IsA<T>([this] { return dynamic_cast<T*>(this) != nullptr; })) return nullptr;
      if constexpr (requires(Component* c) { static_cast<T*>(c); })
        return static_cast<T*>(this);
      else
        return dynamic_cast<T*>(this);  // an interface beside Component: known to succeed
    }
  }
  template <class T>
  const T* As() const {
    return const_cast<Component*>(this)->As<T>();
  }

  /// The frame hooks (OnStart, OnFixedStep, OnUpdate) a component of type T has, read off the
  /// type: the hook's name looked up in T either finds Component's own declaration (not
  /// overridden) or something else. An override declared protected or private in T or a base
  /// between is out of Component's reach, which makes the lookup fail here: that reads as
  /// overridden too.
  template <class T>
  static constexpr FrameHooks HooksOf() {
    FrameHooks h;
    if constexpr (requires { &T::OnStart; }) h.start = !std::is_same_v<decltype(&T::OnStart), void (Component::*)()>;
    if constexpr (requires { &T::OnFixedStep; })
      h.fixedStep = !std::is_same_v<decltype(&T::OnFixedStep), void (Component::*)()>;
    if constexpr (requires { &T::OnUpdate; }) h.update = !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>;
    return h;
  }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedStep() {}
  virtual void OnTriggerBegin(Collider2D&) {}
  virtual void OnTriggerEnd(Collider2D&) {}
  /// After SetParent moved this component's object (not its children) under another parent.
  virtual void OnTransformParentChanged() {}
  virtual void OnDestroy() {}

 private:
  friend class World;
  friend class SceneObject;

  SceneObject* owner_ = nullptr;
  const TypeFacts* facts_ = nullptr;  // of its C++ type; set when it is attached
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool notifiedEnabled_ = false;  // state last reported through OnEnable/OnDisable
  bool destroyPending_ = false;
  int walkSlot_[2] = {-1, -1};  // slots in the World's fixed-step and per-frame walks; -1: not listed
  Lifeline life_ = std::make_shared<bool>(true);
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  Attach(std::move(c), Component::HooksOf<T>());
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_)
    if (T* t = c->template As<T>(); t && !IsComponentGone(*c)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (T* t = c->template As<T>(); t && !IsComponentGone(*c)) out.push_back(t);
  return out;
}

}  // namespace engine
