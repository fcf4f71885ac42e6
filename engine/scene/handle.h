#pragma once
// Weak handles: anything kept past the current call refers to a scene object or component
// through a Ref, which reads as empty once its target has been freed (at the end of the frame
// in which it was destroyed); live() reads as empty from the moment it is destroyed.
//
//   engine::Ref<engine::SceneObject> door = object.ref();
//   if (engine::SceneObject* d = door.live()) d->SetActive(false);
#include <memory>

namespace engine {

/// Shared liveness flag of one engine object; the object clears it when it is freed.
using Lifeline = std::shared_ptr<bool>;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target, Lifeline life) : target_(target), life_(std::move(life)) {}
  template <class U>
  Ref(const Ref<U>& other) : target_(other.target_), life_(other.life_) {}

  /// The target, or nullptr once it has been freed (or when the handle is empty).
  T* get() const { return life_ && *life_ ? target_ : nullptr; }
  /// The target while it is in play: nullptr as soon as it is marked for destruction (World::
  /// Destroy of it or of an object above it), not only once it is freed at the end of the frame.
  T* live() const {
    T* t = get();
    return t && !t->destroyPending() ? t : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    target_ = nullptr;
    life_.reset();
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

 private:
  template <class U>
  friend class Ref;
  T* target_ = nullptr;
  Lifeline life_;
};

}  // namespace engine
