#pragma once
// Description texts attached to enumeration members.
//
// An enumeration takes part by declaring, next to itself, a function EnumMembers(E) that
// returns its members (value, name, description or nullptr):
//
//   enum class Fruit { Apple, Pear };
//   inline constexpr EnumMember<Fruit> kFruitMembers[] = {{Fruit::Apple, "Apple", "red"},
//                                                         {Fruit::Pear, "Pear", nullptr}};
//   constexpr std::span<const EnumMember<Fruit>> EnumMembers(Fruit) { return kFruitMembers; }
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Orvane {

template <class E>
struct EnumMember {
  E value;
  const char* name;
  const char* description;  // nullptr: none
};

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(E e) {
  { EnumMembers(e) } -> std::convertible_to<std::span<const EnumMember<E>>>;
};

struct EnumUtils {
  /// The description of the member `value`; without one, its name when `nameInstend` is true
  /// and nothing otherwise; nothing when `value` is no named member.
  template <DescribedEnum E>
  static std::optional<std::string> GetDescription(E value, bool nameInstend) {
    for (const EnumMember<E>& m : std::span<const EnumMember<E>>(EnumMembers(value))) {
      if (m.value != value) continue;
      if (m.description) return std::string(m.description);
      if (nameInstend) return std::string(m.name);
      return std::nullopt;
    }
    return std::nullopt;
  }
  /// The member named `name` (as written in EnumMembers), or nothing.
  template <DescribedEnum E>
  static std::optional<E> FromName(std::string_view name) {
    for (const EnumMember<E>& m : std::span<const EnumMember<E>>(EnumMembers(E{})))
      if (name == m.name) return m.value;
    return std::nullopt;
  }
};

}  // namespace Orvane
