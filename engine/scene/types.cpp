/*
 * Registers component types and converts loosely typed values for their fields and methods. Add
 * stores each type's record in types_ and indexes it by name and by C++ type for Find and Of,
 * while FactsOf supplies the facts it points at. ParseJsonField prepares field values when a
 * template is parsed; the ConvertValue overloads serve by-name calls, where false keeps the method
 * from being called.
 */
#include "engine/scene/types.h"

#include <cxxabi.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/content/json_read.h"
#include "engine/scene/object.h"

namespace engine {

// The first binding with the name wins. The pointer goes into the fields vector, so adding a field
// can invalidate it.
const FieldBinding* ComponentType::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodBinding* ComponentType::FindMethod(std::string_view n) const {
  auto it = methods.find(std::string(n));
  return it == methods.end() ? nullptr : &it->second;
}

std::string ExpectedNames(const std::vector<std::string_view>& names) {
  std::string out = "expected ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last of several names gets " or ", the others a comma: a, b, c gives "a", "b" or "c",
    // each quoted.
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += '"';
    out += names[i];
    out += '"';
  }
  return out;
}

std::optional<FieldError> ParseJsonField(
    FieldValue& v, const std::function<std::shared_ptr<const void>(const nlohmann::json&)>& parse) {
  const auto& json = std::get<std::shared_ptr<const nlohmann::json>>(v);
  try {
    // json refers to storage inside v, so v is overwritten only once parsing is done; if parse
    // throws, v still holds the subtree.
    std::shared_ptr<const void> parsed = parse(*json);
    v = std::move(parsed);
    return std::nullopt;
  } catch (const JsonError& e) {
    return FieldError{e.path, e.problem};
  } catch (const nlohmann::json::exception& e) {
    return FieldError{"", e.what()};
  }
}

bool ConvertValue(const Value& v, bool& out) {
  if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
  return false;
}
// 2.9 gives 2 and -2.9 gives -2. The lower bound is the next float below -2147483648, so the
// smallest int itself still converts.
bool ConvertValue(const Value& v, int& out) {
  if (auto* i = std::get_if<int>(&v)) return out = *i, true;
  // Truncates toward zero; a float outside the int range (or not finite) does not convert.
  if (auto* f = std::get_if<float>(&v); f && std::isfinite(*f) && *f > -2147483904.0f && *f < 2147483648.0f)
    return out = static_cast<int>(*f), true;
  return false;
}
bool ConvertValue(const Value& v, float& out) {
  if (auto* f = std::get_if<float>(&v)) return out = *f, true;
  // Large ints may round: 16777217 becomes 16777216.
  if (auto* i = std::get_if<int>(&v)) return out = static_cast<float>(*i), true;
  return false;
}
bool ConvertValue(const Value& v, std::string& out) {
  if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
  return false;
}

std::string_view DescribeValue(const Value& v) {
  if (std::holds_alternative<bool>(v)) return "a bool";
  if (std::holds_alternative<int>(v)) return "an int";
  if (std::holds_alternative<float>(v)) return "a float";
  if (std::holds_alternative<std::string>(v)) return "a string";
  return "no value";
}

namespace detail {

std::size_t NewTypeKey() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

}  // namespace detail

// Late hooks are assigned into the existing record, not a new one, because components and
// ComponentType::facts hold its address.
const TypeFacts& ComponentTypes::FactsOf(std::type_index type, const FrameHooks* hooks) {
  auto [it, made] = facts_.try_emplace(type);
  Facts& f = it->second;
  if (made) {
    f.record = std::make_unique<TypeFacts>(type, hooks ? *hooks : FrameHooks{});
    f.hooksKnown = hooks != nullptr;
  } else if (hooks && !f.hooksKnown) {
    *f.record = TypeFacts(type, *hooks);  // the memo starts again; it was only a cache
    f.hooksKnown = true;
  }
  return *f.record;
}

ComponentType& ComponentTypes::Add(std::string name, std::type_index type, FrameHooks hooks) {
  auto t = std::make_unique<ComponentType>();
  t->name = std::move(name);
  t->type = type;
  t->facts = &FactsOf(type, &hooks);
  ComponentType* raw = t.get();
  // Registering a type again replaces its earlier entry.
  byName_[raw->name] = raw;
  byType_[type] = raw;
  // A replaced entry stays owned here, so pointers to it remain valid.
  types_.push_back(std::move(t));
  return *raw;
}

const ComponentType* ComponentTypes::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentTypes::Of(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Looks up the exact dynamic type; an unregistered subclass does not match its registered base.
const ComponentType* ComponentTypes::Of(const Component& c) const { return Of(std::type_index(typeid(c))); }

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && demangled ? demangled : type.name();
  // __cxa_demangle allocates with malloc, so its result is freed here after being copied; freeing
  // null does nothing.
  std::free(demangled);
  return out;
}

std::string ComponentTypes::NameOf(const Component& c) const {
  if (const ComponentType* t = Of(c)) return t->name;
  return DemangledName(typeid(c));
}

}  // namespace engine
