/*
 * Gives level objects their reactions to the character and moves the kinds that move. A touched
 * zone arrives in Trigger, which changes the run through GameManager, while the sliding and flying
 * kinds are armed by SetBarrierMove. An armed slider moves a little in each fixed step; an armed
 * flyer waits for the boss attack event, then goes through a delayed call to a tween whose end
 * destroys it. Children and animators are looked up through caches on first use.
 */
#include "orvane/game/barriers.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "engine/time/tween.h"
#include "orvane/core/saturating.h"
#include "orvane/fx/sound_effects.h"
#include "orvane/game/game_manager.h"

namespace Orvane {
namespace {

// Also the time an undisturbed barrier has left once its first flight starts, as the flight's end
// destroys it.
constexpr float kFlightSeconds = 10;
// The "Move" animation and the effect start with the attack; only the flight itself waits this
// long.
constexpr float kFlightDelay = 0.25f;

}  // namespace

void BaseBarrier::Trigger(engine::Collider2D&) {}

// ---- gold --------------------------------------------------------------------------------

engine::Animator* BarrierByGold::Ani() {
  return ani.Get([&] { return GetComponent<engine::Animator>(); });
}

void BarrierByGold::Trigger(engine::Collider2D& collider) {
  // The saturating add holds the count at the top of its range instead of letting it overflow.
  GameManager& run = GameManager::Instance();
  run.SetLevelGetGoleNum(SaturatingAdd(run.LevelGetGoleNum(), 1));
  PlaySoundEffect(SoundEffect::Gold);
  if (engine::Animator* a = Ani()) a->SetTrigger("IsTrigger");
  // Only the touched zone's object is switched off, not the barrier's root, which carries the
  // animator just triggered.
  collider.object().SetActive(false);
}

// ---- speed -------------------------------------------------------------------------------

void BarrierBySpeed::Trigger(engine::Collider2D&) {
  if (speedChange != 0) GameManager::Instance().SetMoveSpeed(speedChange);
}

// ---- end ---------------------------------------------------------------------------------

engine::SceneObject* BarrierByEnd::EndEffect() {
  return endEffect.Get([&] { return object().Find("Spine/EndEffect"); });
}
engine::SceneObject* BarrierByEnd::RoleEndEffect() {
  return roleEndEffect.Get([&] { return object().Find("Spine/RoleEndEffect"); });
}

void BarrierByEnd::ShowEndEffect() {
  engine::SceneObject* end = EndEffect();
  engine::SceneObject* role = RoleEndEffect();
  // Off first, so that switching on restarts both from their beginning.
  if (end && end->activeSelf()) end->SetActive(false);
  if (role && role->activeSelf()) role->SetActive(false);
  // Each effect is checked alone, so a marker that lacks one still plays the other.
  if (end) end->SetActive(true);
  if (role) role->SetActive(true);
}

// ---- moving ------------------------------------------------------------------------------

engine::SceneObject* BarrierByMove::SpineTransform() {
  return spineTransform.Get([&] { return object().Find("Spine"); });
}

engine::Animator* BarrierByMove::BarrierAni() {
  return barrierAni.Get([&] {
    engine::SceneObject* spine = SpineTransform();
    return spine ? spine->GetComponent<engine::Animator>() : nullptr;
  });
}

// Arms once; later calls do nothing. Without an animator it returns before setting isTrigger, so
// the barrier stays still and a later call tries again.
void BarrierByMove::SetBarrierMove() {
  if (isTrigger) return;
  engine::Animator* a = BarrierAni();
  if (!a) return;
  a->SetTrigger("Move");
  isTrigger = true;
}

void BarrierByMove::OnFixedStep() {
  if (!isTrigger) return;
  // Not tied to the run state: once going it keeps coming, and only a speed factor of 0 holds it.
  const float d = GameManager::Instance().MoveSpeed() * moveSpeed * engine::Time::stepTime();
  // With a run factor of 1.5, a moveSpeed of 2 and a step of 0.02 s, d is 0.06 units to the left.
  transform().Translate({-d, 0, 0});
}

// ---- flying ------------------------------------------------------------------------------

engine::SceneObject* BarrierByFly::Effect() {
  return effect.Get([&] { return object().Find("Effect"); });
}

void BarrierByFly::DeclareHandlers(HandlerTable& table) const {
  table.On<&BarrierByFly::IsBossATK>(EventCMD::IS_BOSS_ATK);
}

// Only arms. The base version would play "Move" at once, which here has to wait for the boss
// attack.
void BarrierByFly::SetBarrierMove() { isTrigger = true; }

// Empty so that the inherited slide does not run once isTrigger is set; the tween does the moving.
void BarrierByFly::OnFixedStep() {}

// isTrigger stays set, so another attack before the barrier is destroyed schedules a further
// flight beside the first.
void BarrierByFly::IsBossATK(bool isATK) {
  if (!isATK || !isTrigger) return;
  if (engine::Animator* a = BarrierAni()) a->SetTrigger("Move");
  if (engine::SceneObject* e = Effect()) e->SetActive(true);
  // OnDisable cancels by this same name; if the two differed, a flight could start after the
  // barrier was disabled.
  Invoke("StartMove", kFlightDelay);
}

void BarrierByFly::StartMove() {
  engine::SceneObject* spine = SpineTransform();
  if (!spine) {
    engine::LogError("BarrierByFly: no \"Spine\" under '" + object().name() + "' to fly");
    return;
  }
  const int r = world().random().Range(10, 20);
  // The tween's end callback holds this reference instead of the barrier itself, because the
  // object may be gone by then; get() is checked before use.
  engine::Ref<engine::SceneObject> self = object().ref();
  engine::TweenHandle flight = world()
                                   .System<engine::Tweens>()
                                   .LocalMove(spine->transform(), {0, static_cast<float>(r), 0}, kFlightSeconds)
                                   .SetEase(engine::Ease::OutExpo)
                                   .OnComplete([self] {
                                     // The first flight to end takes the barrier away; the others
                                     // stop with it.
                                     if (engine::SceneObject* o = self.get()) o->world().Destroy(*o);
                                   });
  // Handles of flights that have ended are dropped first, so the list does not grow with each
  // attack.
  std::erase_if(barrierTween, [](const engine::TweenHandle& t) { return !t.Active(); });
  barrierTween.push_back(flight);
}

// Paired with the UnRegister in OnDisable, so a disabled barrier does not react to boss attacks.
void BarrierByFly::OnEnable() { EventBus::Instance().Register(*this); }

void BarrierByFly::OnDisable() {
  // Every flight stops where it is; a flight still waiting for its delay does not start.
  for (engine::TweenHandle& t : barrierTween) t.Cancel();
  barrierTween.clear();
  CancelInvoke("StartMove");
  EventBus::Instance().UnRegister(*this);
}

}  // namespace Orvane
