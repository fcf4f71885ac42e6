#pragma once
// What the engine knows of a component's C++ type at run time, registered or not.
//
//   const TypeFacts& facts = world.types().FactsOf(typeid(c));
//   if (facts.hooks().update) ...                          // joins the per-frame walk
//   if (c.As<Rigidbody2D>()) ...                           // "is a" answered from the memo
//
// One record per C++ type and World (ComponentTypes owns them; every attached component
// points at its own). It holds:
// - the frame hooks the type overrides (OnStart, OnFixedStep, OnUpdate): only components whose
//   type has a walked hook join that hook's walk, and only those with one of the three wait in
//   the first-frame queue. Component::HooksOf<T>() reads them off the type; a type the engine
//   never saw as a C++ type (a component handed to Attach as a plain Component) counts as having
//   all three.
// - a memo of "is a T" for every type T a component of this type was looked up as. The first
//   lookup as T asks dynamic_cast once; every later one reads the memo, so lookups by type
//   (GetComponent<T> and the like) cost no cast and no type-name compare.
#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <vector>

#include "engine/base/type_key.h"

namespace engine {

/// The hooks the frame loop calls from lists of its own: the first-frame hook (a queue of
/// components waiting for it) and the walked ones. A type "has" a hook when it or a base below
/// Component overrides it.
struct FrameHooks {
  bool start = true;
  bool fixedStep = true;
  bool update = true;
};

class TypeFacts {
 public:
  TypeFacts(std::type_index type, FrameHooks hooks) : type_(type), hooks_(hooks) {}

  std::type_index type() const { return type_; }
  FrameHooks hooks() const { return hooks_; }

  /// Whether a component of this type is a T; `probe` (a dynamic_cast of one such component)
  /// answers the first time only.
  template <class T, class Probe>
  bool IsA(Probe&& probe) const {
    const std::size_t key = TypeKey<T>();
    if (key < isA_.size() && isA_[key] != kUnknown) return isA_[key] == kYes;
    const bool yes = probe();
    if (key >= isA_.size()) isA_.resize(key + 1, kUnknown);
    isA_[key] = yes ? kYes : kNo;
    return yes;
  }

 private:
  static constexpr std::int8_t kUnknown = 0, kYes = 1, kNo = -1;
  std::type_index type_;
  FrameHooks hooks_;
  mutable std::vector<std::int8_t> isA_;  // by TypeKey
};

}  // namespace engine
