#pragma once
// GameLayer: the play field on the scene object "LayerList". Its layers are the children
// "RoleLayer", "BossLayer", "BarrierLayer" and "SceneBgLayer", looked up on first use.
#include <functional>

#include "engine/scene/cached.h"
#include "engine/scene/object.h"

class SceneBgLayer;

namespace Orvane {

class BarrierLayer;
class BossLayer;
class RoleLayer;

class GameLayer : public engine::Component {
 public:
  Orvane::RoleLayer* RoleLayer();
  Orvane::BossLayer* BossLayer();
  Orvane::BarrierLayer* BarrierLayer();
  ::SceneBgLayer* SceneBgLayer();

  /// Resets the character, then the level track, then the boss, for a new run.
  void ResetAllLayer();
  /// Tweens the field's local y to 7 (up) or 0 over 0.5 s; `callback` (may be empty) runs at
  /// the end. A second call while one runs starts another tween alongside.
  void MoveByShowCapsulePanel(bool isUP, std::function<void()> callback);

 private:
  engine::Cached<Orvane::RoleLayer> _roleLayer;
  engine::Cached<Orvane::BossLayer> _bossLayer;
  engine::Cached<Orvane::BarrierLayer> _barrierLayer;
  engine::Cached<::SceneBgLayer> _sceneBgLayer;
};

}  // namespace Orvane
