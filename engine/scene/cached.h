#pragma once
// A cached reference, looked up again when gone: found on first use, kept, and found anew once
// its target is marked for destruction (or freed).
//
//   engine::Cached<engine::Animator> animator;
//   engine::Animator* a = animator.Get([&] { return object().GetComponent<engine::Animator>(); });
//
// Get() returns the cached target while it is live; otherwise it runs the lookup, keeps what
// it found and returns it. A lookup that finds nothing keeps nothing and runs again on the next
// Get(). The target is a SceneObject or a component type.
#include <type_traits>

#include "engine/scene/handle.h"
#include "engine/scene/object.h"

namespace engine {

template <class T>
class Cached {
 public:
  template <class Lookup>
  T* Get(Lookup&& lookup) {
    if (T* t = ref_.live()) return t;
    T* found = lookup();
    Set(found);
    return found;
  }
  /// The cached target while it is live; never looks up.
  T* Peek() const { return ref_.live(); }
  /// Caches `target` (nullptr: nothing) without a lookup.
  void Set(T* target) {
    if (!target)
      ref_.reset();
    else if constexpr (std::is_same_v<T, SceneObject>)
      ref_ = target->ref();
    else
      ref_ = target->template refAs<T>();
  }
  void Reset() { ref_.reset(); }

 private:
  Ref<T> ref_;
};

}  // namespace engine
