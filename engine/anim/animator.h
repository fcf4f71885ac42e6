#pragma once
// Animator: boolean and trigger parameters plus a small state machine authored in the template.
//
//   { "type": "Animator", "controller": {
//       "parameters": [ { "name": "isDown", "type": "bool", "default": true } ],
//       "default": "Idle",
//       "states": [ "Idle", "Run", "Die" ],
//       "transitions": [
//         { "from": "Idle", "to": "Run", "conditions": [ { "bool": "isDown", "equals": false } ] },
//         { "from": "any",  "to": "Die", "conditions": [ { "trigger": "isDie" } ] },
//         { "from": "Die",  "to": "Idle", "exitTime": 1.5 } ] } }
//
// Parameters live on the component and keep their values whether its object is active or not.
// While the animator is active and enabled, the state machine is evaluated once per frame (after
// tweens, on game time): it takes at most one transition, the first whose conditions hold,
// trying the "any" transitions before those of the current state. A trigger stays set until a
// transition that names it is taken (or ResetTrigger). An exit time (seconds in the current
// state) must also have passed when a transition has one. Each time the animator becomes active
// its state machine restarts in the default state. Parameters that the controller does not
// declare are created on first set.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/internal/string_map.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"

namespace engine {

enum class AnimatorParamKind { Bool, Trigger };

/// A parsed, validated state machine; shared by the animators built from one template.
struct AnimatorController {
  struct Param {
    std::string name;
    AnimatorParamKind kind = AnimatorParamKind::Bool;
    bool initial = false;
  };
  struct Condition {
    std::string param;
    AnimatorParamKind kind = AnimatorParamKind::Bool;
    bool equals = true;  // bool conditions only
  };
  struct Transition {
    int from = -1;  // state index; -1: any state
    int to = 0;
    std::optional<float> exitTime;
    std::vector<Condition> conditions;
  };

  std::vector<Param> params;
  std::vector<std::string> states;
  int defaultState = 0;
  std::vector<Transition> transitions;
};

/// Parses a controller; a problem throws JsonError at its path (a JSON pointer relative to the
/// controller object).
AnimatorController ParseAnimatorController(const nlohmann::json& j);

class Animator : public Component {
 public:
  void SetBool(std::string_view name, bool value);
  /// False for a parameter never set nor declared.
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;
  bool HasParameter(std::string_view name) const { return params_.find(name) != params_.end(); }

  /// Name of the current state; empty without a controller.
  const std::string& CurrentState() const;
  /// Game seconds spent in the current state.
  float stateTime() const { return stateTime_; }

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  /// Installs a controller (resets parameters to its declared defaults); the template's
  /// "controller" field arrives here, parsed once for every instance of the template.
  void SetController(std::shared_ptr<const AnimatorController> controller);

  /// Runs the state machine for one frame of `dt` game seconds (the Animators system does this).
  void Evaluate(float dt) {
    if (!controller_ || state_ < 0) return;
    stateTime_ += dt;
    if (!settled_) TakeTransitions();
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Param {
    AnimatorParamKind kind;
    bool value;
  };
  Param* Lookup(std::string_view name, AnimatorParamKind kind, bool create);
  void Set(std::string_view name, AnimatorParamKind kind, bool value);
  const Param* Lookup(std::string_view name, AnimatorParamKind kind) const;
  bool Holds(const AnimatorController::Transition& t) const;
  void Take(const AnimatorController::Transition& t);
  void TakeTransitions();  // the first that holds, if any

  std::shared_ptr<const AnimatorController> controller_;
  StringMap<Param> params_;  // looked up every frame by game code
  int state_ = -1;
  float stateTime_ = 0;
  bool settled_ = false;  // no transition can be taken until a parameter or the state changes
  std::uint64_t enabledFrame_ = 0;  // no state time passes in the frame it became active
  friend class Animators;
};

/// Evaluates every active animator once per frame (world.System<Animators>()).
class Animators : public WorldSystem {
 public:
  static constexpr int kOrder = 10;  // after tweens

  explicit Animators(World& world) : world_(world) {}
  void Add(Animator& a);
  void Remove(Animator& a);
  void Late(float dt) override;

 private:
  World& world_;
  std::vector<Ref<Animator>> animators_;
  bool holes_ = false;  // some entry was removed since the last frame
};

}  // namespace engine
