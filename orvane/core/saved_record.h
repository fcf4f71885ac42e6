#pragma once
// What a save file holds: one record of primitive members, named by its full class name and
// the display name of the library that declares it.
//
// SavedRecord is the record as the serializer sees it (names, types, values in declaration
// order). A C++ type becomes savable by giving a RecordLayout: a static Layout() that names the
// class, the library and each field (name and pointer to member) in declaration order.
//
//   static const RecordLayout<Gem>& Layout() {
//     static const RecordLayout<Gem> layout{"Orvane.Gem", GameLibrary::kDisplayName,
//                                           {{"count", &Gem::count}, {"shiny", &Gem::shiny}}};
//     return layout;
//   }
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Orvane {

/// The game's own code library as it is named inside save files.
struct GameLibrary {
  static constexpr std::string_view kName = "Orvane.Gameplay";
  static constexpr std::string_view kDisplayName =
      "Orvane.Gameplay, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
};
static_assert(GameLibrary::kName.size() == 15 && GameLibrary::kDisplayName.size() == 70);
static_assert(GameLibrary::kDisplayName.starts_with(GameLibrary::kName));

/// Primitive type codes of the stream format; only these two are used.
enum class PrimitiveType : std::uint8_t { Boolean = 1, Int32 = 8 };

using PrimitiveValue = std::variant<std::int32_t, bool>;

struct RecordMember {
  std::string name;
  PrimitiveValue value;

  PrimitiveType type() const {
    return std::holds_alternative<bool>(value) ? PrimitiveType::Boolean : PrimitiveType::Int32;
  }
  friend bool operator==(const RecordMember&, const RecordMember&) = default;
};

struct SavedRecord {
  std::string className;    // namespace, ".", class name
  std::string libraryName;  // display name of the declaring library
  std::vector<RecordMember> members;  // declaration order

  friend bool operator==(const SavedRecord&, const SavedRecord&) = default;
};

template <class T>
struct RecordField {
  std::string_view name;
  std::variant<std::int32_t T::*, bool T::*> field;
};

template <class T>
struct RecordLayout {
  std::string_view className;
  std::string_view libraryName;
  std::vector<RecordField<T>> fields;  // declaration order
};

template <class T>
concept SavedType = std::default_initializable<T> && requires {
  { T::Layout() } -> std::same_as<const RecordLayout<T>&>;
};

template <SavedType T>
SavedRecord ToRecord(const T& data) {
  const RecordLayout<T>& layout = T::Layout();
  SavedRecord r{std::string(layout.className), std::string(layout.libraryName), {}};
  r.members.reserve(layout.fields.size());
  for (const RecordField<T>& f : layout.fields)
    std::visit([&](auto member) { r.members.push_back({std::string(f.name), PrimitiveValue(data.*member)}); }, f.field);
  return r;
}

/// The T a record holds: its class and library names and its members (names, types, order)
/// must be exactly T's. On a mismatch, nothing and `error` says why.
template <SavedType T>
std::optional<T> FromRecord(const SavedRecord& r, std::string& error) {
  const RecordLayout<T>& layout = T::Layout();
  if (r.className != layout.className) {
    error = "class name \"" + r.className + "\" is not \"" + std::string(layout.className) + "\"";
    return std::nullopt;
  }
  if (r.libraryName != layout.libraryName) {
    error = "library name \"" + r.libraryName + "\" is not \"" + std::string(layout.libraryName) + "\"";
    return std::nullopt;
  }
  if (r.members.size() != layout.fields.size()) {
    error = "record has " + std::to_string(r.members.size()) + " members, " + std::string(layout.className) + " has " +
            std::to_string(layout.fields.size());
    return std::nullopt;
  }
  T out{};
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const RecordField<T>& f = layout.fields[i];
    const RecordMember& m = r.members[i];
    if (m.name != f.name) {
      error = "member " + std::to_string(i) + " is \"" + m.name + "\", expected \"" + std::string(f.name) + "\"";
      return std::nullopt;
    }
    bool fits = std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(out.*member)>;
          if (const Field* v = std::get_if<Field>(&m.value)) {
            out.*member = *v;
            return true;
          }
          return false;
        },
        f.field);
    if (!fits) {
      error = "member \"" + m.name + "\" has the wrong primitive type";
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace Orvane
