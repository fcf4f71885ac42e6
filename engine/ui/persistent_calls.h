#pragma once
// Calls a widget event makes that are authored in the template rather than added by code: each
// one sends a by-name message (a registered method, see engine/scene/types.h) to an object found by a
// path from the widget's own object.
//
//   "onClick": [{"target": "../..", "method": "EditorButtonClick"}, {"target": "Label", "method": "Flash", "value": 2}]
//
// "target": slash path from the widget's object (engine/scene/scene_path.h); ".." steps up to the
// parent (and from a root to the scene, whose children are the roots); empty or absent is the widget's object itself.
// "method": the method name. "value" (optional): true/false, a number or a string passed to the method; without it the
// event's own value is passed (a toggle's new state), or nothing. A target or receiver that is missing is a warning
// line. "SetActive" is the one method of the object itself: it shows or hides the target by the value (a tab's toggle
// showing its page: {"target":
// "../../Page_1", "method": "SetActive"}).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/value.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class PersistentCalls {
 public:
  static constexpr std::string_view kSetActive = "SetActive";

  /// The calls of an authored list; a problem throws JsonError at its path (relative to the list).
  static PersistentCalls Parse(const nlohmann::json& json);
  bool empty() const { return calls_.empty(); }
  std::size_t size() const { return calls_.size(); }

  /// Sends every call, in order; `eventValue` is passed to the calls that have no value.
  void Invoke(SceneObject& from, const Value& eventValue = {}) const;

 private:
  struct Call {
    std::string target;
    std::string method;
    std::optional<Value> value;
  };
  std::vector<Call> calls_;
};

}  // namespace engine::ui
