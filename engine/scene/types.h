#pragma once
// The component type registry: every component type a template can name is registered here
// with its name, a factory, its authored fields and the methods that can be called by name
// (delayed calls, messages, host messages).
//
//   types.Register<Mover>("Mover").Field("speed", &Mover::speed).Method("Stop", &Mover::Stop);
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/internal/type_facts.h"
#include "engine/scene/value.h"

namespace engine {

class Component;

/// An authored field value, converted from the template's JSON when the template is parsed.
using FieldValue = std::variant<bool, int, float, std::string, Vec2, Vec3, Color, std::vector<float>,
                                std::vector<std::string>, std::shared_ptr<const nlohmann::json>>;

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, FloatList, StringList, Json };

/// A problem an authored value has beyond its kind: where inside the field (a JSON pointer
/// relative to the field: "/states/1", empty for the field itself) and what is wrong.
struct FieldError {
  std::string path;
  std::string problem;
};

struct FieldBinding {
  std::string name;
  FieldKind kind;
  std::function<void(Component&, const FieldValue&)> set;
  /// Optional: run when the template is parsed; an error makes the whole template load as nothing.
  std::function<std::optional<FieldError>(const FieldValue&)> check;
};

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
    if (check) b.check = [check = std::move(check)](const FieldValue& v) { return check(std::get<V>(v)); };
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
