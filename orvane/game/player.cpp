/*
 * Decides whether the character lives, dies or wins, from trigger contacts and bus messages. A
 * contact is looked up by zone name in kZoneKinds and handed to its step, which updates the safety
 * flag, drives a barrier or ends the run. Safety and the boss's attack arrive separately, so each
 * change of one is checked against the other. Both endings clear GameManager::isStart first, then
 * call IsPaush to show the state and leave the result panel to a timer. RoleLayer supplies the
 * character and resets it by switching it off and letting IsPaush switch it on again.
 */
#include "orvane/game/player.h"

#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "orvane/core/missing.h"
#include "orvane/core/res_manager.h"
#include "orvane/core/save_const.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/fx/sound_effects.h"
#include "orvane/game/barriers.h"
#include "orvane/game/boss_layer.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

// What a death feels like: its sound and a short double buzz (both behind the sound switch),
// and a shake and a red flash of the world's picture (behind the screen-effects switch).
void DeathFeedback() {
  PlaySoundEffect(SoundEffect::Death);
  if (UserManager::Instance().SoundValue())
    SDKManager::Instance().StartVibrator(
        Player::kDeathVibration, {Player::kDeathVibrationPattern.begin(), Player::kDeathVibrationPattern.end()});
  EffectManager& effects = EffectManager::Instance();
  effects.Shake(Player::kDeathShake, Player::kDeathShakeSeconds);
  effects.Flash(Player::kDeathFlash, Player::kDeathFlashSeconds);
}

}  // namespace

// ---- lookups -----------------------------------------------------------------------------

engine::Animator* Player::RoleAnimator() {
  return roleAnimator.Get([&] { return GetComponent<engine::Animator>(); });
}
engine::MeshRenderer* Player::RoleMesh() {
  return roleMesh.Get([&] { return GetComponent<engine::MeshRenderer>(); });
}
engine::SceneObject* Player::ResurgenceEffect() {
  return resurgenceEffect.Get([&] { return object().Find("EffectByResurgence"); });
}

// ---- bus ---------------------------------------------------------------------------------

void Player::DeclareHandlers(HandlerTable& table) const {
  table.On<&Player::IsBossATK>(EventCMD::IS_BOSS_ATK);
  table.On<&Player::IsPaush>(EventCMD::IS_GAME_PAUSH);
}

// While disabled the character is off the bus and may miss the end of an attack, so it restarts as
// unsafe with no attack known.
void Player::OnEnable() {
  isSafety = false;
  isBossATK = false;
  EventBus::Instance().Register(*this);
}

void Player::OnDisable() { EventBus::Instance().UnRegister(*this); }

// ---- state -------------------------------------------------------------------------------

void Player::IsBossATK(bool isATK) {
  // Only a started run can be lost: a cycle that outlives a win or a death kills no one.
  if (isATK && !isSafety && GameManager::isStart) {
    RoleDie();  // the attack is not remembered: the character no longer takes part in it
    return;
  }
  // An attack that finds the character safe is remembered here, so that leaving safety during it
  // can still kill. The message with false clears it.
  isBossATK = isATK;
}

// Callers set the run flags first, because this copies them to the animator before it plays
// anything.
void Player::IsPaush(RoleState isDie) {
  engine::Animator* animator = RoleAnimator();
  if (!animator) {
    Missing(object(), "Animator on the character");
    return;
  }
  // Only an inactive character gets its mesh shown again; an active one keeps it as it is, which
  // lets a win hide it.
  if (!object().activeSelf()) {
    object().SetActive(true);  // rejoins the bus with its flags cleared
    if (engine::MeshRenderer* mesh = RoleMesh())
      mesh->SetEnabled(true);
    else
      Missing(object(), "MeshRenderer on the character");
  }
  animator->SetBool("isStart", GameManager::isStart);
  // Inverted: a held finger makes isMove false and so isDown true.
  animator->SetBool("isDown", !GameManager::isMove);

  switch (isDie) {
    case RoleState::Resurgence:
      PlaySoundEffect(SoundEffect::Revive);
      if (engine::SceneObject* effect = ResurgenceEffect()) {
        effect->SetActive(true);
        // The string has to match the method's name, so a rename must change both.
        Invoke("HideEffect", 1);
      } else {
        Missing(object(), "child \"EffectByResurgence\"");
      }
      break;
    case RoleState::Death:
      DeathFeedback();
      animator->SetTrigger("isDie");
      // The lambda captures nothing, so it does not depend on this character still existing.
      // Whether the revive was used is read when the timer fires, not at the death.
      TimerManager::Instance().VPInvoke(3, GameManager::kShowRevivePanel, [] {
        const bool used = GameManager::Instance().reviveCount;
        UIManager::Instance().ShowPanel(used ? PanelName::GameFailed : PanelName::Revive, 0);
      });
      break;
    case RoleState::Normal:
      // A finger lifted in safety while the boss is out, on the guided level: not a walk into
      // the attack but the guide again.
      if (GameManager::isStart && GameManager::isMove && isSafety && UserManager::Instance().UnlockLevelIndex() == 1 &&
          BossIsOut())
        ShowGuide();
      break;
  }
}

void Player::RoleDie() {
  // Cleared before anything else, so the animator sees a stopped run and the isStart checks in the
  // other steps reject a second death or a win.
  GameManager::isStart = false;
  IsPaush(RoleState::Death);
}

void Player::HideEffect() {
  if (engine::SceneObject* effect = ResurgenceEffect())
    effect->SetActive(false);
  else
    Missing(object(), "child \"EffectByResurgence\"");
}

// ---- contacts ----------------------------------------------------------------------------

const Player::ZoneKind Player::kZoneKinds[] = {
    {"ChangeSpeed", &Player::ChangeSpeedBegin, &Player::ChangeSpeedEnd},
    {"Out", &Player::OutBegin, nullptr},
    {"GoldIcon", &Player::GoldBegin, nullptr},
    {"End", &Player::EndBegin, nullptr},
    {"BossShow", nullptr, &Player::BossShowEnd},
    {"Trigger", nullptr, &Player::TriggerEnd},
    {"Enter", nullptr, &Player::EnterEnd},
};

// Names must match exactly: "Enter" finds its row, while "Enter (1)" finds none and the contact is
// ignored.
const Player::ZoneKind* Player::ZoneKindOf(std::string_view name) {
  for (const ZoneKind& k : kZoneKinds)
    if (k.name == name) return &k;
  return nullptr;
}

void Player::OnTriggerBegin(engine::Collider2D& other) {
  engine::SceneObject& zone = other.object();
  // A row may lack a step for this side: "BossShow" has no begin step, so entering it does
  // nothing.
  if (const ZoneKind* kind = ZoneKindOf(zone.name()); kind && kind->begin) (this->*kind->begin)(zone, other);
}

void Player::OnTriggerEnd(engine::Collider2D& other) {
  engine::SceneObject& zone = other.object();
  if (const ZoneKind* kind = ZoneKindOf(zone.name()); kind && kind->end) (this->*kind->end)(zone, other);
}

// The speed returns to a fixed 1, not to the value it had before the zone.
void Player::ChangeSpeedEnd(engine::SceneObject&, engine::Collider2D&) { GameManager::Instance().moveSpeed = 1; }

void Player::ChangeSpeedBegin(engine::SceneObject& zone, engine::Collider2D& collider) {
  // The collider may sit on a child of the barrier, so the search also goes up through the
  // parents.
  if (BarrierBySpeed* barrier = zone.GetComponentInParent<BarrierBySpeed>())
    barrier->Trigger(collider);
  else
    Missing(zone, "BarrierBySpeed on the zone or above it");
}

void Player::GoldBegin(engine::SceneObject& zone, engine::Collider2D& collider) {
  if (BarrierByGold* barrier = zone.GetComponentInParent<BarrierByGold>())
    barrier->Trigger(collider);
  else
    Missing(zone, "BarrierByGold on the zone or above it");
}

void Player::OutBegin(engine::SceneObject&, engine::Collider2D&) {
  isSafety = !isSafety;
  // The new safety value is not consulted: during an attack, crossing this edge kills in either
  // direction, unlike EnterEnd, which kills only when the toggle ends unsafe.
  if (isBossATK && GameManager::isStart) RoleDie();
}

void Player::EnterEnd(engine::SceneObject&, engine::Collider2D&) {
  const bool wasSafe = isSafety;
  isSafety = !isSafety;
  // Only the change from unsafe to safe shows the guide; toggling back out must not stop the track
  // again.
  if (!wasSafe && isSafety && UserManager::Instance().UnlockLevelIndex() == 1) ShowGuide();
  if (!isSafety && isBossATK && GameManager::isStart) RoleDie();
}

void Player::ShowGuide() {
  // The track waits for the player's touch on the guide.
  UIManager::Instance().ShowPanel(PanelName::Guide, 0);
  // This stops the distance travelled, not the run: isStart stays true, so the run can still be
  // lost.
  GameManager::Instance().moveSpeed = 0;
}

bool Player::BossIsOut() {
  // The flag covers an attack the character was told of; the boss layer covers a boss already
  // shown without one. With no play field or boss layer the answer is false.
  if (isBossATK) return true;
  GameLayer* field = GameManager::Instance().GameLayer();
  const BossLayer* boss = field ? field->BossLayer() : nullptr;
  return boss && boss->IsBossShow();
}

void Player::EndBegin(engine::SceneObject& zone, engine::Collider2D&) {
  // Only a started run can be won: a dead character cannot also collect a win panel.
  if (!GameManager::isStart) return;
  // Both flags are cleared before IsPaush below, which then sets isStart false and isDown true on
  // the animator and cannot bring up the guide.
  GameManager::isStart = false;
  GameManager::isMove = false;
  PlaySoundEffect(SoundEffect::Win);
  if (BarrierByEnd* end = zone.GetComponentInParent<BarrierByEnd>()) {
    end->ShowEndEffect();
    // The mesh stays hidden through the IsPaush call below because the object is still active;
    // RoleLayer::UpdateLayer brings it back.
    if (engine::MeshRenderer* mesh = RoleMesh())
      mesh->SetEnabled(false);  // the character vanishes into the end effect
    else
      Missing(object(), "MeshRenderer on the character");
  } else {
    Missing(zone, "BarrierByEnd on the zone or above it");
  }
  EffectManager::Instance().SetRain2DIntensity(0.13f, 1);
  IsPaush(RoleState::Normal);
  // Scheduled even when the zone has no BarrierByEnd, so a faulty track piece still leads to the
  // win panel.
  TimerManager::Instance().VPInvoke(3, GameManager::kShowWinPanel,
                                    [] { UIManager::Instance().ShowPanel(PanelName::Win, 0); });
}

void Player::BossShowEnd(engine::SceneObject& zone, engine::Collider2D&) {
  // Switched off first, so the zone is already inactive when subscribers hear of the boss.
  zone.SetActive(false);
  EventBus::Instance().Post(EventCMD::IS_BOSS_SHOW, true);
}

void Player::TriggerEnd(engine::SceneObject& zone, engine::Collider2D&) {
  if (BarrierByMove* barrier = zone.GetComponentInParent<BarrierByMove>())
    barrier->SetBarrierMove();
  else
    Missing(zone, "BarrierByMove on the zone or above it");
  // Done even when the barrier is missing, so the zone is used up either way.
  zone.SetActive(false);
}

// ---- RoleLayer ---------------------------------------------------------------------------

namespace {

/// Adds the shapes of the hat template `path` to the character's mesh: drawn, posed, tinted and
/// hidden with it.
void PutOnHat(engine::SceneObject& role, const std::string& path) {
  // Meant for a freshly loaded character: the shapes are appended, so a second call on the same
  // mesh would add another hat.
  auto* mesh = role.GetComponent<engine::MeshRenderer>();
  if (!mesh) return Missing(role, "MeshRenderer on the character to wear " + path);
  engine::SceneObject* hat = ResManager::Instance().LoadSceneObject(path);
  if (!hat) return;  // ResManager has reported the missing template
  if (const auto* shapes = hat->GetComponent<engine::MeshRenderer>())
    mesh->parts.insert(mesh->parts.end(), shapes->parts.begin(), shapes->parts.end());
  else
    Missing(*hat, "MeshRenderer on the hat");
  // The template object is needed only as a source; its shapes have been copied into the
  // character's mesh by now.
  role.world().Destroy(*hat);
}

}  // namespace

void RoleLayer::InitRoleObject() {
  const int id = UserManager::Instance().RoleID();
  const int hat = ClothesManager::Instance().Data().hatID;
  // The tried flag separates "never loaded" from a look of role 0 and hat 0, which would otherwise
  // equal the initial values. A changed hat alone, say role 2 going from hat 0 to hat 3, reloads
  // the whole character, because the old shapes are merged into its mesh.
  if (tried && loadedRole == id && loadedHat == hat) return;  // loaded, or reported missing
  tried = true;
  // Recorded before the load, so a missing template is not tried again until the look changes.
  loadedRole = id;
  loadedHat = hat;
  engine::SceneObject* role =
      ResManager::Instance().LoadSceneObject(std::string(SaveConst::ROLE_TEMPLATE_PATH) + std::to_string(id));
  // The previous character has not been touched yet, so it stays in place when the new one fails
  // to load.
  if (!role) return;  // ResManager has reported the missing template
  if (Player* old = curPlayer.get()) {
    old->object().SetActive(false);  // off the bus and out of its contacts now, gone at the frame's end
    world().Destroy(old->object());
  }
  // Emptied first, so a template without a Player leaves no character rather than the one being
  // destroyed.
  curPlayer = {};
  role->SetName("Role_" + std::to_string(id));
  role->SetParent(&object(), false);
  // An empty path means there is no hat to put on.
  if (const std::string path = ClothesManager::TemplatePath(ClothesKind::Hat, hat); !path.empty())
    PutOnHat(*role, path);
  if (Player* player = role->GetComponent<Player>())
    curPlayer = player->refAs<Player>();
  else
    Missing(*role, "Player on the character");
}

void RoleLayer::UpdateLayer() {
  InitRoleObject();
  Player* player = curPlayer.get();
  if (!player) return;
  // It has to be off before IsPaush, which only then reactivates it, and so clears its flags
  // through OnEnable and shows the mesh a win had hidden.
  player->object().SetActive(false);
  player->IsPaush(RoleState::Normal);
}

}  // namespace Orvane
