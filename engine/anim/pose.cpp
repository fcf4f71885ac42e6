/*
 * Reads the authored table of poses and works out which pose to draw for the animator's present
 * state. ParsePoses builds the table, and SetStates installs it and gathers the children that the
 * poses switch on and off. Current then picks the target pose, blends towards it and remembers the
 * result. Shows answers from that remembered pose, so Current has to run first in a frame.
 */
#include "engine/anim/pose.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/content/json_read.h"
#include "engine/scene/world.h"

namespace engine {
using nlohmann::json;

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Starts from a default Pose, so a key that is absent keeps its rest value. False tells the reader
// that the key is not one of a pose's.
Pose ReadPose(const JsonReader& r, const json& j, const JsonPath& at) {
  Pose p;
  r.ReadObject(j, at, [&](const std::string& key, const json& v, const JsonPath& here) {
    if (key == "offset")
      p.offset = r.ReadVec2(v, here);
    else if (key == "rotation")
      p.rotation = r.ReadFloat(v, here);
    else if (key == "scale")
      p.scale = r.ReadVec2(v, here);
    else if (key == "color")
      p.color = r.ReadColor(v, here);
    else if (key == "show")
      p.show = r.ReadStringList(v, here);
    else
      return false;
    return true;
  });
  return p;
}

}  // namespace

Pose Pose::Blend(const Pose& a, const Pose& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Pose p;
  // Rotation is interpolated as a plain number: from -6 to 90 degrees, halfway gives 42.
  p.offset = {Lerp(a.offset.x, b.offset.x, t), Lerp(a.offset.y, b.offset.y, t)};
  p.rotation = Lerp(a.rotation, b.rotation, t);
  p.scale = {Lerp(a.scale.x, b.scale.x, t), Lerp(a.scale.y, b.scale.y, t)};
  p.color = {Lerp(a.color.r, b.color.r, t), Lerp(a.color.g, b.color.g, t), Lerp(a.color.b, b.color.b, t),
             Lerp(a.color.a, b.color.a, t)};
  p.show = b.show;
  return p;
}

PoseStates ParsePoses(const json& j) {
  const JsonReader reader;
  const JsonPath root;
  reader.ExpectDepth(j, root);
  if (!j.is_object()) JsonFail(root, "expected an object of state names");
  PoseStates out;
  for (auto it = j.begin(); it != j.end(); ++it)
    out.emplace_back(it.key(), ReadPose(reader, *it, JsonPath(root, it.key())));
  return out;
}

void Poses::SetBlend(float seconds) {
  if (!CheckBlend(seconds)) blend_ = seconds;
}

std::optional<FieldError> Poses::CheckBlend(float seconds) {
  // Zero is allowed and means an immediate switch. An infinite blend would hold t at 0 for good.
  if (std::isfinite(seconds) && seconds >= 0) return std::nullopt;
  return FieldError{"", "expected a number of seconds, 0 or more"};
}

void Poses::SetStates(std::shared_ptr<const PoseStates> states) {
  // A null table becomes an empty one, so states_ can be walked without a test.
  states_ = states ? std::move(states) : std::make_shared<const PoseStates>();
  switched_.clear();
  for (const auto& [state, pose] : *states_)
    for (const std::string& child : pose.show)
      if (std::find(switched_.begin(), switched_.end(), child) == switched_.end()) switched_.push_back(child);
}

void Poses::OnCreate() {
  // A pose for a state the animator never enters is a content slip worth one line.
  const Animator* animator = GetComponent<Animator>();
  if (!animator || !animator->controller()) {
    LogWarning("Poses on '" + object().name() + "': no Animator with a controller; the rest pose is drawn");
    return;
  }
  const auto& names = animator->controller()->states;
  for (const auto& [state, pose] : *states_)
    if (std::find(names.begin(), names.end(), state) == names.end())
      LogWarning("Poses on '" + object().name() + "': the animator has no state '" + state + "'");
}

const Pose* Poses::Find(std::string_view state) const {
  for (const auto& [name, pose] : *states_)
    if (name == state) return &pose;
  return nullptr;
}

const Pose& Poses::Current() {
  static const Pose rest;
  const Animator* animator = GetComponent<Animator>();
  const std::string& state = animator ? animator->CurrentState() : state_;
  const Pose* found = Find(state);
  const Pose& target = found ? *found : rest;
  const std::uint64_t frame = world().time().frameCount;
  // A second call in the same frame, or one in the next, continues the blend: after frame 10,
  // frame 11 continues and frame 12 starts afresh.
  if (!drawnBefore_ || frame > frame_ + 1) {
    from_ = target;  // not on screen last frame: nothing to blend from
  } else if (state != state_) {
    // Starting from the drawn pose avoids a jump when the state changes in the middle of a blend.
    from_ = drawn_;
  }
  // With a blend of 0.12 and 0.03 seconds in the state, t is 0.25. Testing blend_ first avoids
  // dividing by zero.
  const float t = blend_ <= 0 || !animator ? 1.0f : animator->stateTime() / blend_;
  drawn_ = t >= 1 ? target : Pose::Blend(from_, target, t);
  state_ = state;
  frame_ = frame;
  drawnBefore_ = true;
  return drawn_;
}

bool Poses::Shows(std::string_view name) const {
  // A child that no state names is unaffected by poses and is always drawn.
  if (std::find(switched_.begin(), switched_.end(), name) == switched_.end()) return true;
  return std::find(drawn_.show.begin(), drawn_.show.end(), name) != drawn_.show.end();
}

}  // namespace engine
