#pragma once
// Barriers: everything the character meets on the level track. A barrier is a small tree: a
// root carrying one barrier component, a child "Spine" with the animation and its animator,
// and trigger zones ("GoldIcon", "ChangeSpeed", "Trigger", "End", "BossShow", "Enter", "Out")
// that the character recognises by name; it calls the barrier component found on the zone or
// its nearest ancestor.
#include <vector>

#include "engine/scene/cached.h"
#include "engine/scene/object.h"
#include "engine/time/tween.h"
#include "orvane/core/event_bus.h"

namespace engine {
class Animator;
class Collider2D;
}  // namespace engine

namespace Orvane {

class BaseBarrier : public engine::Component {
 public:
  /// The character touched `collider`, a zone of this barrier. Nothing by default.
  virtual void Trigger(engine::Collider2D& collider);
};

/// A plain barrier: its zones alone matter.
class BarrierDefault : public BaseBarrier {};

/// A gold item: counts once into the run's gold, plays "IsTrigger", hides its "GoldIcon".
class BarrierByGold : public BaseBarrier {
 public:
  engine::Animator* Ani();  // on the barrier's own root; may be absent
  void Trigger(engine::Collider2D& collider) override;

 private:
  engine::Cached<engine::Animator> ani;
};

/// A speed zone: sets the run's speed factor to speedChange (0: no change).
class BarrierBySpeed : public BaseBarrier {
 public:
  float SpeedChange() const { return speedChange; }
  void SetSpeedChange(float v) { speedChange = v; }
  void Trigger(engine::Collider2D& collider) override;

 private:
  float speedChange = 0;  // written by the level track from its level entry
};

/// The end marker's effects.
class BarrierByEnd : public BaseBarrier {
 public:
  engine::SceneObject* EndEffect();      // "Spine/EndEffect"
  engine::SceneObject* RoleEndEffect();  // "Spine/RoleEndEffect"
  /// Restarts both effects from their beginning.
  void ShowEndEffect();

 private:
  engine::Cached<engine::SceneObject> endEffect;
  engine::Cached<engine::SceneObject> roleEndEffect;
};

/// Starts sliding towards the character (fixed steps, moveSpeed × run speed factor) once the
/// character has left its "Trigger" zone; it ignores whether the run is held.
class BarrierByMove : public BaseBarrier {
 public:
  bool IsTrigger() const { return isTrigger; }
  void SetIsTrigger(bool v) { isTrigger = v; }
  engine::Animator* BarrierAni();        // on "Spine"
  engine::SceneObject* SpineTransform(); // "Spine"
  virtual void SetBarrierMove();

  float moveSpeed = 0;  // authored: own sliding speed in units per second

 protected:
  void OnFixedStep() override;
  bool isTrigger = false;

 private:
  engine::Cached<engine::Animator> barrierAni;
  engine::Cached<engine::SceneObject> spineTransform;
};

/// Flies off when the boss attacks after the character has passed its "Trigger" zone, and is
/// destroyed when its first flight ends.
class BarrierByFly : public BarrierByMove, public Subscriber {
 public:
  engine::SceneObject* Effect();  // child "Effect"
  void SetBarrierMove() override;
  void IsBossATK(bool isATK);
  void StartMove();

 protected:
  void DeclareHandlers(HandlerTable& table) const override;
  void OnFixedStep() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<engine::TweenHandle> barrierTween;  // every flight started; all cancelled on disable
  engine::Cached<engine::SceneObject> effect;
};

}  // namespace Orvane
