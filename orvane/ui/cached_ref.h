#pragma once
// The panels' cached references: a property keeps its child object or component in a weak
// handle and looks it up again once the target is gone (freed, or destroyed this frame).
//
//   engine::ui::Text* MainPanel::LevelNumTXT() {
//     return CachedLookup(levelNumTXT, [&] { return GetChildComponent<engine::ui::Text>("LevelNumTXT", LevelBtnObject()); });
//   }
#include <type_traits>

#include "engine/object.h"

namespace Orvane {

/// The target of `ref` while it lives and is not being destroyed, else nullptr.
template <class T>
T* LiveTarget(const engine::Ref<T>& ref) {
  T* t = ref.get();
  if (!t) return nullptr;
  if constexpr (std::is_base_of_v<engine::Component, T>) {
    if (t->destroyPending() || t->object().destroyPending()) return nullptr;
  } else {
    if (t->destroyPending()) return nullptr;
  }
  return t;
}

/// The cached target, or the result of `lookup()` (stored in `cache`, also when nullptr).
template <class T, class Lookup>
T* CachedLookup(engine::Ref<T>& cache, Lookup&& lookup) {
  if (T* t = LiveTarget(cache)) return t;
  T* found = lookup();
  if (!found)
    cache.reset();
  else if constexpr (std::is_base_of_v<engine::Component, T>)
    cache = found->template refAs<T>();
  else
    cache = found->ref();
  return found;
}

}  // namespace Orvane
