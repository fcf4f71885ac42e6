#include "engine/ui/persistent_calls.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

std::optional<Value> ScalarValue(const nlohmann::json& j) {
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return Value(static_cast<int>(v));
  }
  if (j.is_number()) return Value(j.get<float>());
  if (j.is_string()) return Value(j.get<std::string>());
  return std::nullopt;
}

}  // namespace

SceneObject* FindRelative(SceneObject& from, std::string_view path) {
  SceneObject* at = &from;
  bool atScene = false;  // stepped up from a root: the next name is a root's
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (atScene) {
      if (part == "..") return nullptr;
      at = nullptr;
      World& world = from.world();
      for (std::size_t i = 0; i < world.rootCount() && !at; ++i)
        if (SceneObject* root = world.root(i); root->name() == part && !root->destroyPending()) at = root;
      atScene = false;
    } else if (part == "..") {
      atScene = !at->parent();
      at = at->parent();
      continue;
    } else {
      at = at->Find(part);
    }
    if (!at) return nullptr;
  }
  return atScene ? nullptr : at;
}

std::optional<FieldError> PersistentCalls::Check(const Json& json) {
  if (!json || !json->is_array()) return FieldError{"", "expected a list of calls"};
  for (std::size_t i = 0; i < json->size(); ++i) {
    const nlohmann::json& c = (*json)[i];
    const std::string at = std::to_string(i);
    if (!c.is_object()) return FieldError{at, "expected a call {\"target\", \"method\", \"value\"}"};
    for (auto& [key, v] : c.items()) {
      if (key == "target" || key == "method") {
        if (!v.is_string()) return FieldError{at + "/" + key, "expected a string"};
      } else if (key == "value") {
        if (!ScalarValue(v)) return FieldError{at + "/value", "expected true, false, a number or a string"};
      } else {
        return FieldError{at + "/" + key, "unknown key"};
      }
    }
    auto m = c.find("method");
    if (m == c.end() || m->get<std::string>().empty()) return FieldError{at + "/method", "expected a method name"};
  }
  return std::nullopt;
}

void PersistentCalls::SetJson(const Json& json) {
  calls_.clear();
  if (Check(json)) return;
  for (const nlohmann::json& c : *json) {
    Call call;
    call.target = c.value("target", "");
    call.method = c.at("method").get<std::string>();
    if (auto v = c.find("value"); v != c.end()) call.value = ScalarValue(*v);
    calls_.push_back(std::move(call));
  }
}

void PersistentCalls::Invoke(SceneObject& from, const Value& eventValue) const {
  for (const Call& c : calls_) {
    SceneObject* target = FindRelative(from, c.target);
    if (!target) {
      LogWarning("UI call '" + c.method + "' from '" + from.name() + "': no object at \"" + c.target + "\"");
      continue;
    }
    const Value& value = c.value ? *c.value : eventValue;
    if (c.method == kSetActive) {
      bool active = false;
      if (ConvertValue(value, active))
        target->SetActive(active);
      else
        LogWarning("UI call 'SetActive' from '" + from.name() + "': expected true or false");
      continue;
    }
    if (target->SendMessage(c.method, value) == 0)
      LogWarning("UI call '" + c.method + "' from '" + from.name() + "': no receiver on '" + target->name() + "'");
  }
}

}  // namespace engine::ui
