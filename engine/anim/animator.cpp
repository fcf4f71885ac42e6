/*
 * Reads animator controllers from JSON and runs them as state machines, one per Animator. The
 * parser checks the document strictly and turns state names into indexes, with -1 standing for
 * "any" as a source. A controller is shared and read-only, while each Animator keeps its own
 * parameter values, state and time in that state. Setters only store a value and clear settled_;
 * transitions are weighed later, at most one per TakeTransitions call. Enabling an animator
 * registers it with the Animators system, whose Late pass hands it the frame's time step until it
 * is disabled.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/json_read.h"

namespace engine {
using nlohmann::json;

namespace {

// Lets a time that rounding left just short of an exit time still count: 0.9999995 meets an exit
// time of 1, 0.99999 does not.
constexpr float kExitTolerance = 1e-6f;

const char* KindName(AnimatorParamKind k) { return k == AnimatorParamKind::Bool ? "bool" : "trigger"; }

/// Fails with `problem` unless `key` is one of `known`.
void Known(const JsonReader& reader, const std::string& key, std::initializer_list<std::string_view> known,
           const JsonPath& at) {
  if (std::find(known.begin(), known.end(), key) == known.end()) reader.Unknown(at);
}

// Builds one controller from one document; Parse moves the result out, so a parser is used once.
// The checks rely on JsonFail not returning, since the lines after them use the value just
// checked.
class ControllerParser {
 public:
  AnimatorController Parse(const json& j, const JsonPath& at) {
    reader_.ExpectObject(j, at);
    for (auto it = j.begin(); it != j.end(); ++it)
      Known(reader_, it.key(), {"parameters", "states", "default", "transitions"}, JsonPath(at, it.key()));
    // The order here is fixed whatever the order of keys in the document. The default and the
    // transitions look states up by name, and conditions are checked against the declared
    // parameters, so both lists must be filled first.
    States(j, at);
    if (auto it = j.find("parameters"); it != j.end()) Params(*it, JsonPath(at, "parameters"));
    if (auto it = j.find("default"); it != j.end()) {
      const JsonPath here(at, "default");
      if (!it->is_string()) JsonFail(here, "expected a state name");
      // "any" is refused here, because an animator must start in a real state.
      c_->defaultState = StateIndex(it->get<std::string>(), here, false);
    }
    if (auto it = j.find("transitions"); it != j.end()) {
      const JsonPath here(at, "transitions");
      if (!it->is_array()) JsonFail(here, "expected a list of transitions");
      for (std::size_t i = 0; i < it->size(); ++i) Transition((*it)[i], JsonPath(here, i));
    }
    return std::move(*c_);
  }

 private:
  void States(const json& j, const JsonPath& parent) {
    const JsonPath at(parent, "states");
    auto it = j.find("states");
    if (it == j.end() || !it->is_array() || it->empty()) JsonFail(at, "expected a non-empty list of state names");
    for (std::size_t i = 0; i < it->size(); ++i) {
      // A state is written either as "Run" or as {"name": "Run"}.
      const json& s = (*it)[i];
      const JsonPath here(at, i);
      std::string name;
      if (s.is_string()) {
        name = s.get<std::string>();
      } else if (s.is_object()) {
        for (auto m = s.begin(); m != s.end(); ++m) Known(reader_, m.key(), {"name"}, JsonPath(here, m.key()));
        auto n = s.find("name");
        if (n == s.end() || !n->is_string()) JsonFail(JsonPath(here, "name"), "expected a state name");
        name = n->get<std::string>();
      } else {
        JsonFail(here, "expected a state name");
      }
      // "any" is reserved as the wildcard source of a transition, so a state of that name could
      // not be told from it.
      if (name.empty() || name == "any") JsonFail(here, "'" + name + "' cannot name a state");
      if (std::find(c_->states.begin(), c_->states.end(), name) != c_->states.end())
        JsonFail(here, "state '" + name + "' appears twice");
      // A state's position in this list is its index, which transitions and the default refer to.
      c_->states.push_back(name);
    }
  }

  // With states Idle and Run, "Run" gives 1. "any" gives -1 where allowed and otherwise fails as
  // an unknown state.
  int StateIndex(const std::string& name, const JsonPath& at, bool allowAny) {
    if (allowAny && name == "any") return -1;
    auto it = std::find(c_->states.begin(), c_->states.end(), name);
    if (it == c_->states.end()) JsonFail(at, "unknown state '" + name + "'");
    return static_cast<int>(it - c_->states.begin());
  }

  // The pointer goes into c_->params and is valid only until the next parameter is added.
  AnimatorController::Param* FindParam(const std::string& name) {
    for (auto& p : c_->params)
      if (p.name == name) return &p;
    return nullptr;
  }

  void Params(const json& j, const JsonPath& at) {
    if (!j.is_array()) JsonFail(at, "expected a list of parameters");
    for (std::size_t i = 0; i < j.size(); ++i) {
      const json& p = j[i];
      const JsonPath here(at, i);
      const JsonPath nameAt(here, "name"), typeAt(here, "type");
      AnimatorController::Param param;
      // A missing type can't be told from param.kind, which holds a valid kind either way, so it
      // is tracked here.
      bool haveType = false;
      reader_.ReadObject(p, here, [&](const std::string& key, const json& v, const JsonPath&) {
        if (key == "name") {
          if (!v.is_string() || v.get<std::string>().empty()) JsonFail(nameAt, "expected a parameter name");
          param.name = v.get<std::string>();
        } else if (key == "type") {
          const std::string t = v.is_string() ? v.get<std::string>() : "";
          if (t == "bool")
            param.kind = AnimatorParamKind::Bool;
          else if (t == "trigger")
            param.kind = AnimatorParamKind::Trigger;
          else
            JsonFail(typeAt, "expected \"bool\" or \"trigger\"");
          haveType = true;
        } else if (key != "default") {
          return false;
        }
        return true;
      });
      if (param.name.empty()) JsonFail(nameAt, "expected a parameter name");
      if (!haveType) JsonFail(typeAt, "expected \"bool\" or \"trigger\"");
      // Read after the other keys because the check needs the parameter's kind, and "type" may
      // come after "default" in the document.
      if (auto d = p.find("default"); d != p.end()) {
        if (param.kind != AnimatorParamKind::Bool || !d->is_boolean())
          JsonFail(JsonPath(here, "default"), "only a bool parameter has a default (true or false)");
        param.initial = d->get<bool>();
      }
      if (FindParam(param.name)) JsonFail(nameAt, "parameter '" + param.name + "' appears twice");
      c_->params.push_back(param);
    }
  }

  // A parameter a condition names: declared ones must be of the condition's kind; others are
  // declared here.
  void UseParam(const std::string& name, AnimatorParamKind kind, const JsonPath& at) {
    if (name.empty()) JsonFail(at, "expected a parameter name");
    if (AnimatorController::Param* p = FindParam(name)) {
      if (p->kind != kind)
        JsonFail(at, "parameter '" + name + "' is a " + KindName(p->kind) + ", not a " + KindName(kind));
      return;
    }
    // A parameter declared this way starts false. Its first use fixes the kind: after {"trigger":
    // "jump"}, a later {"bool": "jump"} fails.
    c_->params.push_back({name, kind, false});
  }

  void Transition(const json& j, const JsonPath& at) {
    reader_.ExpectObject(j, at);
    AnimatorController::Transition t;
    for (auto it = j.begin(); it != j.end(); ++it)
      Known(reader_, it.key(), {"from", "to", "conditions", "exitTime"}, JsonPath(at, it.key()));
    const JsonPath fromAt(at, "from"), toAt(at, "to");
    auto from = j.find("from");
    if (from == j.end() || !from->is_string()) JsonFail(fromAt, "expected a state name or \"any\"");
    t.from = StateIndex(from->get<std::string>(), fromAt, true);
    auto to = j.find("to");
    if (to == j.end() || !to->is_string()) JsonFail(toAt, "expected a state name");
    t.to = StateIndex(to->get<std::string>(), toAt, false);
    if (auto e = j.find("exitTime"); e != j.end())
      t.exitTime = reader_.ReadFloat(*e, JsonPath(at, "exitTime"), 0, std::numeric_limits<float>::max());
    if (auto cs = j.find("conditions"); cs != j.end()) {
      const JsonPath here(at, "conditions");
      if (!cs->is_array()) JsonFail(here, "expected a list of conditions");
      for (std::size_t i = 0; i < cs->size(); ++i) t.conditions.push_back(Condition((*cs)[i], JsonPath(here, i)));
    }
    // Such a transition would hold at each evaluation. The test is for the presence of an exit
    // time, so an explicit 0 is accepted.
    if (t.conditions.empty() && !t.exitTime) JsonFail(at, "a transition needs conditions or an exit time");
    c_->transitions.push_back(std::move(t));
  }

  AnimatorController::Condition Condition(const json& j, const JsonPath& at) {
    reader_.ExpectObject(j, at);
    AnimatorController::Condition c;
    const bool isBool = j.contains("bool"), isTrigger = j.contains("trigger");
    // The two flags are equal both when neither key is given and when both are, so one test
    // rejects either case.
    if (isBool == isTrigger) JsonFail(at, "expected one of \"bool\" or \"trigger\"");
    reader_.ReadObject(j, at, [&](const std::string& key, const json& v, const JsonPath& here) {
      if (key == "bool" || key == "trigger") {
        if (!v.is_string()) JsonFail(here, "expected a parameter name");
        c.param = v.get<std::string>();
        c.kind = key == "bool" ? AnimatorParamKind::Bool : AnimatorParamKind::Trigger;
        UseParam(c.param, c.kind, here);
      } else if (key == "equals" && isBool) {
        // "equals" is accepted only beside "bool"; a trigger is either set or not and has nothing
        // to compare with.
        c.equals = reader_.ReadBool(v, here);
      } else {
        return false;
      }
      return true;
    });
    return c;
  }

  const JsonReader reader_;
  std::shared_ptr<AnimatorController> c_ = std::make_shared<AnimatorController>();
};

}  // namespace

AnimatorController ParseAnimatorController(const json& j) { return ControllerParser().Parse(j, JsonPath()); }

// Starts over with the new controller: values set earlier are dropped, including those of
// parameters it does not declare. Null is allowed and leaves the animator without a state.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  params_.clear();
  state_ = -1;
  stateTime_ = 0;
  settled_ = false;
  if (!controller_) return;
  // Only a bool takes its declared initial value; a trigger starts unset.
  for (const auto& p : controller_->params) params_[p.name] = {p.kind, p.kind == AnimatorParamKind::Bool && p.initial};
  state_ = controller_->defaultState;
}

// ---- parameters ------------------------------------------------------------------------

Animator::Param* Animator::Lookup(std::string_view name, AnimatorParamKind kind, bool create) {
  // A setter may name a parameter the controller doesn't declare: it is created with the setter's
  // kind and keeps that kind until the next SetController. A later call with the other kind logs a
  // warning and gets null, so the value stays as it was.
  auto it = params_.find(name);
  if (it == params_.end()) {
    if (!create) return nullptr;
    it = params_.emplace(std::string(name), Param{kind, false}).first;
  }
  if (it->second.kind != kind) {
    LogWarning("Animator on '" + object().name() + "': parameter '" + std::string(name) + "' is a " +
               KindName(it->second.kind) + ", not a " + KindName(kind));
    return nullptr;
  }
  return &it->second;
}

// The reading variant neither creates nor warns: a missing parameter and one of the other kind
// both give null, which the getters report as false.
const Animator::Param* Animator::Lookup(std::string_view name, AnimatorParamKind kind) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void Animator::Set(std::string_view name, AnimatorParamKind kind, bool value) {
  if (Param* p = Lookup(name, kind, true)) {
    p->value = value;
    // A new value may make a transition hold, so the settled state no longer applies.
    settled_ = false;
  }
}

void Animator::SetBool(std::string_view name, bool value) { Set(name, AnimatorParamKind::Bool, value); }

bool Animator::GetBool(std::string_view name) const {
  const Param* p = Lookup(name, AnimatorParamKind::Bool);
  return p && p->value;
}

// The trigger stays set until a transition that names it is taken or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) { Set(name, AnimatorParamKind::Trigger, true); }

void Animator::ResetTrigger(std::string_view name) { Set(name, AnimatorParamKind::Trigger, false); }

bool Animator::GetTrigger(std::string_view name) const {
  const Param* p = Lookup(name, AnimatorParamKind::Trigger);
  return p && p->value;
}

// ---- state machine ---------------------------------------------------------------------

const std::string& Animator::CurrentState() const {
  // The function returns a reference, so the case without a state needs a string that outlives the
  // call.
  static const std::string none;
  if (!controller_ || state_ < 0) return none;
  return controller_->states[static_cast<std::size_t>(state_)];
}

// The exit time, if there is one, and all conditions must be met together.
bool Animator::Holds(const AnimatorController::Transition& t) const {
  if (t.exitTime && stateTime_ + kExitTolerance < *t.exitTime) return false;
  for (const auto& c : t.conditions) {
    const Param* p = Lookup(c.param, c.kind);
    // An unknown parameter fails the condition even when it asks for false.
    if (!p) return false;
    if (c.kind == AnimatorParamKind::Trigger ? !p->value : p->value != c.equals) return false;
  }
  return true;
}

// Uses up only the triggers this transition names; others stay set for later ones. Clearing them
// keeps one SetTrigger from driving several transitions.
void Animator::Take(const AnimatorController::Transition& t) {
  for (const auto& c : t.conditions)
    if (c.kind == AnimatorParamKind::Trigger) params_[c.param].value = false;
  state_ = t.to;
  stateTime_ = 0;
  settled_ = false;
}

// Whether a transition holds depends on the state, the parameters and (through exit times) the
// time in the state: once an evaluation took none and none of those that could be taken waits
// on the time, nothing changes until a parameter is set or the state changes (settled_).
void Animator::TakeTransitions() {
  // Set when a candidate has an exit time, even if a condition was what held it back. That costs
  // some extra evaluations but never misses a transition that becomes due as time passes.
  bool timed = false;
  // "any" transitions first; they never lead back into the current state (that would restart
  // it every frame while a bool condition holds).
  for (const auto& t : controller_->transitions)
    if (t.from < 0 && t.to != state_) {
      // List order is priority: the first transition that holds wins. Returning at once keeps
      // settled_ false, as Take left it, so the new state's own transitions still get looked at.
      if (Holds(t)) return Take(t);
      timed = timed || t.exitTime.has_value();
    }
  for (const auto& t : controller_->transitions)
    if (t.from == state_) {
      if (Holds(t)) return Take(t);
      timed = timed || t.exitTime.has_value();
    }
  settled_ = !timed;
}

// Enabling restarts the machine in the default state with its time at zero, but parameter values
// survive, so a bool set while disabled still counts.
void Animator::OnEnable() {
  state_ = controller_ ? controller_->defaultState : -1;
  stateTime_ = 0;
  settled_ = false;
  enabledFrame_ = world().time().frameCount;
  world().System<Animators>().Add(*this);
}

void Animator::OnDisable() {
  // The system may not exist, and then there is no list to leave.
  if (Animators* a = world().FindSystem<Animators>()) a->Remove(*this);
}

// ---- system ----------------------------------------------------------------------------

void Animators::Add(Animator& a) { animators_.push_back(a.refAs<Animator>()); }

void Animators::Remove(Animator& a) {
  for (auto& r : animators_)
    if (r.get() == &a) {
      // The entry is emptied, not erased, so an animator disabled during Late's walk does not
      // shift the entries behind it and make the walk skip one. Late compacts the list afterwards.
      r.reset();
      holes_ = true;
    }
}

void Animators::Late(float dt) {
  const std::uint64_t frame = world_.time().frameCount;
  // Index walk: nothing an evaluation does adds animators, but stay safe if it ever does.
  for (std::size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    if (!a || a->destroyPending()) continue;
    // In the frame it was enabled an animator gets a step of 0, as it was not active for the whole
    // of it: enabled in frame 10, it gets its first real dt in frame 11.
    a->Evaluate(frame > a->enabledFrame_ ? dt : 0.0f);
  }
  if (!holes_) return;  // an entry goes empty only by Remove (every animator leaves when disabled)
  // Runs after the walk, when no index into the list is in use any more. The remaining animators
  // keep their order.
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
                   animators_.end());
  holes_ = false;
}

}  // namespace engine
