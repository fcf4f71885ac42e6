#pragma once
// The component type registry: every component type a template can name is registered here
// with its name, a factory, its authored fields and the methods that can be called by name
// (delayed calls, messages, host messages).
//
//   types.Register<Mover>("Mover").Field("speed", &Mover::speed).Method("Stop", &Mover::Stop);
//
// A field is one declaration, however its value is authored: a plain value (Field), a name
// from a list (EnumField: `{"shape": "circle"}`), a JSON subtree parsed into the component's
// own type (JsonField: an animator controller, a list of calls). Names and JSON are read when
// the template is parsed, once; a fault there refuses the template, naming the field's path.
//
//   .EnumField("movementType", &ScrollRect::movementType, kMovementTypeNames)
//   .JsonField("controller", &Animator::SetController, &ParseAnimatorController)
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/internal/type_facts.h"
#include "engine/scene/value.h"

namespace engine {

class Component;

/// An authored field value, converted from the template's JSON when the template is parsed. An
/// enum field holds its value as an int; a JSON field its parsed form (shared by every instance).
using FieldValue =
    std::variant<bool, int, float, std::string, Vec2, Vec3, Color, std::vector<float>, std::vector<std::string>,
                 std::shared_ptr<const nlohmann::json>, std::shared_ptr<const void>>;

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, FloatList, StringList, Json };

/// A problem an authored value has beyond its kind: where inside the field (a JSON pointer
/// relative to the field: "/states/1", empty for the field itself) and what is wrong.
struct FieldError {
  std::string path;
  std::string problem;
  bool keepDefault = false;  // the template loads without the field (a warning), not refused
};

struct FieldBinding {
  std::string name;
  FieldKind kind;  // how the template's JSON is read
  std::function<void(Component&, const FieldValue&)> set;
  /// Optional: run when the template is parsed, on the value read. It checks the value and may
  /// replace it with what `set` takes (an enum's value for its name, a JSON subtree parsed); an
  /// error makes the whole template load as nothing.
  std::function<std::optional<FieldError>(FieldValue&)> prepare;
};

/// A name an enum field's value is authored as.
template <class E>
struct EnumName {
  E value;
  std::string_view name;
};

/// What an enum field does with a name not in its list: refuse the template (as every other
/// fault), or keep the field's default with a warning.
enum class UnknownName { Refuse, KeepDefault };

/// The value named `name` in a table of EnumName (or of anything with `value` and `name`).
template <class Names>
auto EnumFromName(const Names& names, std::string_view name) -> std::optional<decltype(std::begin(names)->value)> {
  for (const auto& n : names)
    if (name == n.name) return n.value;
  return std::nullopt;
}
/// The problem of a name not in `names`: "expected \"a\", \"b\" or \"c\"".
std::string ExpectedNames(const std::vector<std::string_view>& names);
template <class Names>
std::string ExpectedNamesOf(const Names& names) {
  std::vector<std::string_view> listed;
  for (const auto& n : names) listed.emplace_back(n.name);
  return ExpectedNames(listed);
}
/// Parses a JSON field's value in place (`v` holds the subtree; afterwards its parsed form); a
/// JsonError thrown by `parse` becomes the field's error at the fault's path.
std::optional<FieldError> ParseJsonField(
    FieldValue& v, const std::function<std::shared_ptr<const void>(const nlohmann::json&)>& parse);

struct MethodBinding {
  bool takesValue = false;
  std::string_view parameter;  // the parameter's kind ("int", "string", ...) when takesValue
  /// Calls the method; false (and nothing called) when the value does not convert.
  std::function<bool(Component&, const Value&)> call;
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  const TypeFacts* facts = nullptr;  // of `type`
  std::function<std::unique_ptr<Component>()> create;  // empty: not instantiable from templates
  std::vector<FieldBinding> fields;
  std::unordered_map<std::string, MethodBinding> methods;

  const FieldBinding* FindField(std::string_view name) const;
  const MethodBinding* FindMethod(std::string_view name) const;
};

/// The readable C++ name of a type ("Orvane::Player"), as the compiler spells it.
std::string DemangledName(const std::type_info& type);

/// Converts a by-name call's value to a method's parameter type; false when it does not fit.
bool ConvertValue(const Value& v, bool& out);
bool ConvertValue(const Value& v, int& out);
bool ConvertValue(const Value& v, float& out);
bool ConvertValue(const Value& v, std::string& out);
/// How a log line names what a value holds ("no value", "an int", "a string", ...).
std::string_view DescribeValue(const Value& v);

template <class T>
class TypeBuilder;

class ComponentTypes {
 public:
  template <class T>
  TypeBuilder<T> Register(std::string name);

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Of(const Component& c) const;
  template <class T>
  const ComponentType* Of() const {
    return Of(std::type_index(typeid(T)));
  }
  const ComponentType* Of(std::type_index type) const;
  /// Registered name of c's type, or its demangled C++ name.
  std::string NameOf(const Component& c) const;

  /// The run-time facts of the C++ type `type`, registered or not, made on first use. `hooks`
  /// are the type's own walked hooks when the caller knows them (Component::HooksOf); a record
  /// made without them counts both hooks until a caller that knows them comes.
  const TypeFacts& FactsOf(std::type_index type, const FrameHooks* hooks = nullptr);

 private:
  template <class T>
  friend class TypeBuilder;
  ComponentType& Add(std::string name, std::type_index type, FrameHooks hooks);

  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
  struct Facts {
    std::unique_ptr<TypeFacts> record;  // stays where it is: components point at it
    bool hooksKnown;
  };
  std::unordered_map<std::type_index, Facts> facts_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : t_(t) {}

  /// Copies the fields and methods already registered for base B.
  template <class B>
  TypeBuilder& Inherits(const ComponentTypes& types) {
    if (const ComponentType* b = types.Of<B>()) {
      for (auto& f : b->fields) t_.fields.push_back(f);
      for (auto& [n, m] : b->methods) t_.methods.emplace(n, m);
    }
    return *this;
  }

  template <class M>
  TypeBuilder& Field(std::string name, M T::* member) {
    t_.fields.push_back({std::move(name),
                         KindOf<M>(),
                         [member](Component& c, const FieldValue& v) { static_cast<T&>(c).*member = std::get<M>(v); },
                         {}});
    return *this;
  }
  /// A field read through a setter (clamping, custom parsing of a JSON subtree). `check`, when
  /// given, validates the value once at template parse time.
  template <class A>
  TypeBuilder& Field(std::string name, void (T::*setter)(A),
                     std::function<std::optional<FieldError>(const std::remove_cvref_t<A>&)> check = {}) {
    using V = std::remove_cvref_t<A>;
    FieldBinding b{std::move(name),
                   KindOf<V>(),
                   [setter](Component& c, const FieldValue& v) { (static_cast<T&>(c).*setter)(std::get<V>(v)); },
                   {}};
    if (check) b.prepare = [check = std::move(check)](FieldValue& v) { return check(std::get<V>(v)); };
    t_.fields.push_back(std::move(b));
    return *this;
  }

  /// A field authored as one of `names` (a table of EnumName<E>, or of the game's enum members),
  /// stored in `member` or passed to `setter`.
  template <class E, class Names>
  TypeBuilder& EnumField(std::string name, E T::* member, const Names& names,
                         UnknownName unknown = UnknownName::Refuse) {
    return Enum<E>(std::move(name), names, unknown, [member](Component& c, const FieldValue& v) {
      static_cast<T&>(c).*member = static_cast<E>(std::get<int>(v));
    });
  }
  template <class E, class Names>
  TypeBuilder& EnumField(std::string name, void (T::*setter)(E), const Names& names,
                         UnknownName unknown = UnknownName::Refuse) {
    return Enum<E>(std::move(name), names, unknown, [setter](Component& c, const FieldValue& v) {
      (static_cast<T&>(c).*setter)(static_cast<E>(std::get<int>(v)));
    });
  }

  /// A field authored as a JSON subtree and parsed once, when its template is parsed: `parse`
  /// reads it into a P, throwing JsonError (engine/content/json_read.h) at the path of a fault;
  /// `setter` receives the parsed P, which every instance of the template shares.
  template <class P, class A>
  TypeBuilder& JsonField(std::string name, void (T::*setter)(A), P (*parse)(const nlohmann::json&)) {
    static_assert(std::is_same_v<std::remove_cvref_t<A>, std::shared_ptr<const P>>,
                  "a JSON field's setter takes the parsed value as std::shared_ptr<const P>");
    FieldBinding b{
        std::move(name),
        FieldKind::Json,
        [setter](Component& c, const FieldValue& v) {
          (static_cast<T&>(c).*setter)(std::static_pointer_cast<const P>(std::get<std::shared_ptr<const void>>(v)));
        },
        {}};
    b.prepare = [parse](FieldValue& v) {
      return ParseJsonField(v, [parse](const nlohmann::json& j) -> std::shared_ptr<const void> {
        return std::make_shared<const P>(parse(j));
      });
    };
    t_.fields.push_back(std::move(b));
    return *this;
  }

  TypeBuilder& Method(std::string name, void (T::*f)()) {
    t_.methods[std::move(name)] = {false, {}, [f](Component& c, const Value&) {
                                     (static_cast<T&>(c).*f)();
                                     return true;
                                   }};
    return *this;
  }
  template <class A>
  TypeBuilder& Method(std::string name, void (T::*f)(A)) {
    using Arg = std::remove_cvref_t<A>;
    t_.methods[std::move(name)] = {true, ParameterName<Arg>(), [f](Component& c, const Value& v) {
                                     Arg a{};
                                     if (!ConvertValue(v, a)) return false;
                                     (static_cast<T&>(c).*f)(a);
                                     return true;
                                   }};
    return *this;
  }

 private:
  template <class E, class Names, class Set>
  TypeBuilder& Enum(std::string name, const Names& table, UnknownName unknown, Set set) {
    std::vector<std::pair<std::string_view, int>> names;
    for (const auto& n : table) names.emplace_back(n.name, static_cast<int>(static_cast<E>(n.value)));
    FieldBinding b{std::move(name), FieldKind::String, std::move(set), {}};
    b.prepare = [names = std::move(names), problem = ExpectedNamesOf(table),
                 unknown](FieldValue& v) -> std::optional<FieldError> {
      const std::string& text = std::get<std::string>(v);
      for (const auto& [n, value] : names)
        if (n == text) {
          v = value;
          return std::nullopt;
        }
      return FieldError{"", problem, unknown == UnknownName::KeepDefault};
    };
    t_.fields.push_back(std::move(b));
    return *this;
  }
  template <class A>
  static constexpr std::string_view ParameterName() {
    if constexpr (std::is_same_v<A, bool>)
      return "bool";
    else if constexpr (std::is_same_v<A, int>)
      return "int";
    else if constexpr (std::is_same_v<A, float>)
      return "float";
    else {
      static_assert(std::is_same_v<A, std::string>, "a method called by name takes a bool, int, float or string");
      return "string";
    }
  }
  template <class M>
  static constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<M, bool>)
      return FieldKind::Bool;
    else if constexpr (std::is_same_v<M, int>)
      return FieldKind::Int;
    else if constexpr (std::is_same_v<M, float>)
      return FieldKind::Float;
    else if constexpr (std::is_same_v<M, std::string>)
      return FieldKind::String;
    else if constexpr (std::is_same_v<M, Vec2>)
      return FieldKind::Vec2;
    else if constexpr (std::is_same_v<M, Vec3>)
      return FieldKind::Vec3;
    else if constexpr (std::is_same_v<M, Color>)
      return FieldKind::Color;
    else if constexpr (std::is_same_v<M, std::vector<float>>)
      return FieldKind::FloatList;
    else if constexpr (std::is_same_v<M, std::vector<std::string>>)
      return FieldKind::StringList;
    else {
      static_assert(std::is_same_v<M, std::shared_ptr<const nlohmann::json>>, "unsupported field type");
      return FieldKind::Json;
    }
  }
  ComponentType& t_;
};

template <class T>
TypeBuilder<T> ComponentTypes::Register(std::string name) {
  ComponentType& t = Add(std::move(name), std::type_index(typeid(T)), T::template HooksOf<T>());
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  return TypeBuilder<T>(t);
}

}  // namespace engine
