#pragma once
// How an animator's states look when drawn: per state an offset, a turn, a scale, a tint and the
// children shown only in that state. Authored next to the Animator:
//
//   { "type": "Poses", "blend": 0.12, "states": {
//       "run":    { "offset": [0, 0.08], "rotation": -6 },
//       "dead":   { "rotation": 90, "offset": [0.9, 0.3], "color": "#8088A0" },
//       "attack": { "scale": [1.15, 1.15], "color": "#FF5040", "show": ["Eyes"] } } }
//
// A pose changes only what is drawn of its object and of everything below it (applied after the
// object's own placement, about its origin); the transform and the colliders stay where they
// are. A state without an entry has the rest pose. A child named in any state's "show" list is
// drawn only in the states that name it. On a change of state, offset, rotation, scale and
// colour blend from what was drawn last to the new state's pose over `blend` game seconds (the
// animator's time in its new state); shown children switch at once. A pose that was not drawn
// in the previous frame starts without a blend.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"

namespace engine {

struct Pose {
  Vec2 offset{};
  float rotation = 0;  // degrees, counter-clockwise
  Vec2 scale{1, 1};
  Color color{};       // tint
  std::vector<std::string> show;

  /// `a` moved `t` (0..1) of the way to `b`; the shown children are b's.
  static Pose Blend(const Pose& a, const Pose& b, float t);
};

/// The authored pose of each state, by state name.
using PoseStates = std::vector<std::pair<std::string, Pose>>;

class Poses : public Component {
 public:
  float blend() const { return blend_; }
  void SetBlend(float seconds);
  static std::optional<FieldError> CheckBlend(float seconds);

  /// The pose of each state by name; the template's "states" field arrives here.
  void SetStates(std::shared_ptr<const PoseStates> states);

  /// The authored pose of `state`; nullptr when it has none.
  const Pose* Find(std::string_view state) const;
  /// The pose to draw this frame for the Animator on this object (the rest pose without one).
  const Pose& Current();
  /// Whether the direct child `name` is drawn with the pose Current() returned last.
  bool Shows(std::string_view name) const;

 protected:
  void OnCreate() override;

 private:
  std::shared_ptr<const PoseStates> states_ = std::make_shared<const PoseStates>();
  std::vector<std::string> switched_;  // every child some state shows
  Pose drawn_, from_;
  std::string state_;
  std::uint64_t frame_ = 0;
  bool drawnBefore_ = false;
  float blend_ = 0.12f;
};

/// Parses a "states" table; a problem throws JsonError at its path (relative to the table).
PoseStates ParsePoses(const nlohmann::json& j);

}  // namespace engine
