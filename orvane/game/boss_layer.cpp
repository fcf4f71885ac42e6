/*
 * Runs the boss's part in a run as a chain. The show event activates the boss and sets a
 * countdown, the countdown starts the attack routine, and the routine announces the attack and its
 * end on the bus before hiding the boss through BossShow. A cycle therefore waits either in the
 * timer manager or in a routine of this layer, and stopping it has to cover both. isBossShow spans
 * show to hide and keeps the boss from being replaced while it is on stage.
 */
#include "orvane/game/boss_layer.h"

#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/render/effects.h"
#include "orvane/core/missing.h"
#include "orvane/core/res_manager.h"
#include "orvane/core/save_const.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/fx/sound_effects.h"
#include "orvane/game/game_manager.h"

namespace Orvane {
namespace {

// Shared by the countdown that starts the attack and the cancels in OnEnable, OnDisable and
// StopCycle; all must use the same tag.
constexpr const char* kAttackTag = "BossATKTime";

}  // namespace

// ---- lookups -----------------------------------------------------------------------------

engine::Animator* BossLayer::BossAnimator() {
  return bossAnimator.Get([&]() -> engine::Animator* {
    engine::SceneObject* boss = Boss();
    return boss ? boss->GetComponent<engine::Animator>() : nullptr;
  });
}

engine::Transform* BossLayer::BossTrans() {
  engine::SceneObject* boss = Boss();
  return boss ? &boss->transform() : nullptr;
}

void BossLayer::SetBossTrans(engine::Transform* trans) {
  bossTrans = trans ? trans->object().ref() : engine::Ref<engine::SceneObject>{};
  // Both caches may hold parts of the previous boss, so they are emptied and the next use looks
  // them up on the new one.
  bossAnimator.Reset();
  bossLight.Reset();
}

engine::SceneObject* BossLayer::BossLight() {
  return bossLight.Get([&]() -> engine::SceneObject* {
    engine::SceneObject* boss = Boss();
    return boss ? boss->Find("Light") : nullptr;
  });
}

int BossLayer::BossID() { return UserManager::Instance().BossID(); }

// ---- bus and lifecycle -------------------------------------------------------------------

void BossLayer::DeclareHandlers(HandlerTable& table) const { table.On<&BossLayer::BossShow>(EventCMD::IS_BOSS_SHOW); }

void BossLayer::OnEnable() {
  EventBus::Instance().Register(*this);
  // The countdown belongs to the timer manager, not to this layer, so one left under the tag is
  // cleared before a new cycle can begin.
  TimerManager::Instance().CancelCountdown(kAttackTag);
}

void BossLayer::OnDisable() {
  EventBus::Instance().UnRegister(*this);
  // No manager means nothing is pending; none is made while the world is torn down.
  if (TimerManager* timers = TimerManager::Existing()) timers->CancelCountdown(kAttackTag);
}

// ---- showing and the attack --------------------------------------------------------------

void BossLayer::BossShow(bool isShow) {
  engine::SceneObject* boss = Boss();
  if (!boss) {
    Missing(object(), "boss to show or hide");
    return;
  }
  if (isShow) {
    isBossShow = true;
    boss->SetActive(true);
    if (engine::Animator* animator = BossAnimator()) {
      // A finished cycle leaves "Hide" true, so it has to be cleared before the boss can show
      // again.
      if (animator->GetBool("Hide")) animator->SetBool("Hide", false);
    } else {
      Missing(*boss, "Animator on the boss");
    }
    EffectManager::Instance().SetRain2DIntensity(0.4f, 1);
    PlaySoundEffect(SoundEffect::BossCue);
    // The callback holds a reference instead of the layer itself, as the layer may be destroyed
    // before the countdown ends. The routine is started on the layer so that StopAllRoutines can
    // end it.
    TimerManager::Instance().VPInvoke(0.5f, kAttackTag, [self = refAs<BossLayer>()] {
      if (BossLayer* layer = self.get()) layer->StartRoutine(layer->BossATK(true));
    });
    return;
  }
  isBossShow = false;
  // The boss stays active and plays its hiding animation.
  if (engine::Animator* animator = BossAnimator())
    animator->SetBool("Hide", true);
  else
    Missing(*boss, "Animator on the boss");
  EffectManager::Instance().SetRain2DIntensity(0.13f, 0.5f);
}

// One routine with two halves. The true half leads up to the attack, posts it and starts the false
// half as a separate routine, which takes the attack back and hides the boss. If stopped at a
// wait, it leaves "ATK" and the light as they stand, and StopCycle puts them back.
engine::Routine BossLayer::BossATK(bool isATK) {
  if (isATK) {
    co_await engine::WaitSeconds{2};
    SetAttack(true);
    co_await engine::WaitSeconds{1};
    SetLight(true);
    // On the guided level the attack waits while the guide holds the track; whether the level
    // is the guided one is decided once, here.
    if (UserManager::Instance().UnlockLevelIndex() == 1)
      while (GameManager::Instance().moveSpeed == 0) co_await engine::WaitSeconds{0.1};
    PlaySoundEffect(SoundEffect::BossAttack);
    EventBus::Instance().Post(EventCMD::IS_BOSS_ATK, true);
    // Counted from the attack itself, so a hold by the guide shifts the end too: held for 2 s, the
    // attack comes about 5.5 s after the show event and ends at about 8.5 s.
    co_await engine::WaitSeconds{3};
    StartRoutine(BossATK(false));  // its first step runs now, in this frame
    co_return;
  }
  SetAttack(false);
  SetLight(false);
  EventBus::Instance().Post(EventCMD::IS_BOSS_ATK, false);
  co_await engine::WaitSeconds{0.1};
  // Called directly, not posted, so other subscribers get no IS_BOSS_SHOW event for this hide.
  BossShow(false);
}

void BossLayer::SetAttack(bool on) {
  // BossAnimator is null both without a boss and without an animator; the next test tells the two
  // apart for the report.
  if (engine::Animator* animator = BossAnimator())
    animator->SetBool("ATK", on);
  else if (engine::SceneObject* boss = Boss())
    Missing(*boss, "Animator on the boss");
  else
    Missing(object(), "boss to attack with");
}

void BossLayer::SetLight(bool on) {
  if (engine::SceneObject* light = BossLight()) {
    light->SetActive(on);
    // The screen darkens a little outside the beam, behind the screen-effects switch.
    if (auto* shade = light->GetComponent<engine::ShadeOutside>(); shade && on)
      EffectManager::Instance().SetShadeShow(*shade);
  } else if (engine::SceneObject* boss = Boss())
    Missing(*boss, "child \"Light\"");
  else
    Missing(object(), "boss to light");
}

// ---- loading and reset -------------------------------------------------------------------

void BossLayer::InitRoleObject() {
  const int id = BossID();
  if ((tried && loadedBoss == id) || (Boss() && isBossShow)) return;  // loaded, reported missing, or showing
  tried = true;
  // Noted before the load, so a missing template is tried once and not again on every reset, until
  // the profile asks for another id.
  loadedBoss = id;
  engine::SceneObject* boss =
      ResManager::Instance().LoadSceneObject(std::string(SaveConst::BOSS_TEMPLATE_PATH) + std::to_string(id));
  if (!boss) return;  // ResManager has reported the missing template
  // The old boss goes only after the new one has loaded; a failed load leaves it in place.
  if (engine::SceneObject* old = Boss()) world().Destroy(*old);
  boss->SetName("Boss_" + std::to_string(id));
  SetBossTrans(&boss->transform());
  boss->SetParent(&object(), false);
  boss->transform().SetLocalPosition({0, -7, 0});
  boss->SetActive(false);
}

void BossLayer::UpdateLayer() {
  if (!isBossShow) InitRoleObject();
  engine::SceneObject* boss = Boss();
  if (!boss) return;  // nothing loaded (yet); a failed load was reported when it happened
  if (!BossAnimator()) {
    Missing(*boss, "Animator on the boss");
    return;
  }
  // Clears isBossShow, sets "Hide" and lowers the rain; the boss is then switched off at once,
  // without waiting for its hiding animation.
  if (isBossShow) BossShow(false);
  boss->SetActive(false);
}

void BossLayer::StopCycle() {
  // In the first half second of a cycle only the countdown is pending, afterwards only a routine
  // runs; the two cancels cover both stages.
  StopAllRoutines();
  TimerManager::Instance().CancelCountdown(kAttackTag);
  if (!Boss()) return;
  // A stopped routine never reaches its closing half, so "ATK" and the light are switched off
  // here.
  SetAttack(false);
  SetLight(false);
  if (isBossShow) BossShow(false);
}

}  // namespace Orvane
