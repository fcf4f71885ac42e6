/*
 * Turns an authored JSON list into calls and later sends them to objects in the scene. Parse is
 * strict and fails on the first malformed entry, while Invoke is lenient: a call that cannot be
 * delivered is logged and the following ones still run. Calls keep their authored order, and a
 * call without its own value takes the one the event supplies.
 */
#include "engine/ui/persistent_calls.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/json_read.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_path.h"
#include "engine/scene/world.h"

namespace engine::ui {
namespace {

// A call's "value", read as every authored number is: a finite 32-bit float, a 32-bit integer.
Value ReadCallValue(const JsonReader& reader, const nlohmann::json& v, const JsonPath& at) {
  if (v.is_boolean()) return Value(reader.ReadBool(v, at));
  // Must precede the is_number test, which is also true for integers: 2 is read as an integer, 2.0
  // as a float.
  if (v.is_number_integer()) return Value(reader.ReadInt(v, at));
  if (v.is_number()) return Value(reader.ReadFloat(v, at));
  if (v.is_string()) return Value(reader.ReadString(v, at));
  JsonFail(at, "expected true, false, a number or a string");
}

}  // namespace

PersistentCalls PersistentCalls::Parse(const nlohmann::json& json) {
  const JsonReader reader;
  const JsonPath root;
  if (!json.is_array()) JsonFail(root, "expected a list of calls");
  PersistentCalls out;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const nlohmann::json& c = json[i];
    // Carries the entry's index, so an error points at the call it came from.
    const JsonPath at(root, i);
    if (!c.is_object()) JsonFail(at, "expected a call {\"target\", \"method\", \"value\"}");
    Call call;
    reader.ReadObject(c, at, [&](const std::string& key, const nlohmann::json& v, const JsonPath& here) {
      if (key == "target") {
        call.target = reader.ReadString(v, here);
      } else if (key == "method") {
        call.method = reader.ReadString(v, here);
        if (call.method.empty()) JsonFail(here, "expected a method name");
      } else if (key == "value") {
        call.value = ReadCallValue(reader, v, here);
      } else {
        return false;
      }
      return true;
    });
    // Catches a call with no "method" key at all; an empty name was already rejected inside the
    // callback, at the key's own path.
    if (call.method.empty()) JsonFail(JsonPath(at, "method"), "expected a method name");
    out.calls_.push_back(std::move(call));
  }
  return out;
}

void PersistentCalls::Invoke(SceneObject& from, const Value& eventValue) const {
  for (const Call& c : calls_) {
    SceneObject* target = FindScenePath(from.world(), &from, c.target);
    if (!target) {
      LogWarning("UI call '" + c.method + "' from '" + from.name() + "': no object at \"" + c.target + "\"");
      continue;
    }
    // The optional tells an absent value from an authored one, so an authored false or 0 still
    // overrides the event's value.
    const Value& value = c.value ? *c.value : eventValue;
    // Handled before SendMessage because it acts on the object itself and needs no receiving
    // component. A value that does not convert to bool leaves the target as it was.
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
