#pragma once
// Dense numbers for C++ types, for tables indexed by type without hashing type names.
//
//   std::size_t k = engine::TypeKey<Physics2D>();  // 0, 1, 2, ... in the order types are first asked
//
// A type's number is the same for the whole process, so tables of different Worlds can share
// the numbering; asking again costs a load and a guard check.
#include <cstddef>

namespace engine {

namespace detail {
std::size_t NewTypeKey();
}  // namespace detail

template <class T>
std::size_t TypeKey() {
  static const std::size_t key = detail::NewTypeKey();
  return key;
}

}  // namespace engine
