#pragma once
// Player: the character the level track scrolls past, and RoleLayer, which loads it.
//
// The character learns everything from trigger contacts with named zones of the barriers:
//   "ChangeSpeed" begin: the zone's BarrierBySpeed sets the run's speed; end: speed back to 1
//   "GoldIcon"    begin: the zone's BarrierByGold counts the piece
//   "Trigger"     end:   the zone's BarrierByMove is set going; the zone is deactivated
//   "BossShow"    end:   the zone is deactivated and IS_BOSS_SHOW true is posted
//   "Enter"       end:   safety toggles (on the guided first level, entering safety shows the guide)
//   "Out"         begin: safety toggles
//   "End"         begin: the level is won
// While the boss attacks (IS_BOSS_ATK), a character that is not safe, or that crosses an edge
// of a safe zone, dies — only while a run is started. Death and the win bring up the result
// panel three seconds later through the timer tags "ShowRevivePanel" and "ShowWinPanel".
//
// The guided first level (only level 1 unlocked) teaches holding: entering safety shows the
// guide and stops the track; the touch that closes it holds the run; and a finger lifted in
// safety while the boss is out (from its cue until its attack is over) shows the guide again
// and keeps the character there, so a tap never walks it out into the attack.
// A death sounds and vibrates (the sound switch) and shakes and flashes the screen red (the
// screen-effects switch, the profile's hot pixel); the character falls where the camera sees it.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/base/math.h"
#include "engine/scene/cached.h"
#include "engine/scene/object.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/role_state.h"

namespace engine {
class Animator;
class Collider2D;
class MeshRenderer;
}  // namespace engine

namespace Orvane {

class Player : public engine::Component, public Subscriber {
 public:
  /// A death's vibration (through the platform services): its index and pattern (milliseconds
  /// off, on, off, on).
  static constexpr int kDeathVibration = 1;
  static constexpr std::array<std::int64_t, 4> kDeathVibrationPattern = {0, 70, 50, 140};
  /// A death's shake (pixels of a 1920-high screen) and red flash.
  static constexpr float kDeathShake = 28, kDeathShakeSeconds = 0.4f;
  static constexpr engine::Color kDeathFlash{1, 0.12f, 0.1f, 0.36f};
  static constexpr float kDeathFlashSeconds = 0.35f;

  /// Inside a safe zone. Cleared each time the component is enabled.
  bool IsSafety() const { return isSafety; }
  void SetIsSafety(bool value) { isSafety = value; }
  /// The boss's attack is in progress as far as the character knows. Cleared on enable.
  bool IsBossAttacking() const { return isBossATK; }

  // Found on first use and cached; nullptr when missing.
  engine::Animator* RoleAnimator();        // on the character's own object
  engine::MeshRenderer* RoleMesh();        // on the character's own object
  engine::SceneObject* ResurgenceEffect(); // child "EffectByResurgence"

  /// IS_BOSS_ATK: an attack beginning kills a character that is not safe (during a run).
  void IsBossATK(bool isATK);
  /// IS_GAME_PAUSH, and called directly: activates the character if it is inactive, shows the
  /// run state on the animator, then plays revival or death.
  void IsPaush(RoleState isDie);
  /// Stops the run and plays death; the revive or failed panel follows 3 s later.
  void RoleDie();
  /// Hides the resurgence effect (a delayed call by name, 1 s after a revival).
  void HideEffect();

  // Contact steps by the touched zone's name (the rows of kZoneKinds); public so the steps can
  // be driven directly.
  void OnTriggerBegin(engine::Collider2D& other) override;
  void OnTriggerEnd(engine::Collider2D& other) override;

 protected:
  void DeclareHandlers(HandlerTable& table) const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// What the character does when it enters and when it leaves a trigger zone of one name: one
  /// row per zone kind of the track (a new kind of zone is one row and its step).
  using ZoneStep = void (Player::*)(engine::SceneObject& zone, engine::Collider2D& collider);
  struct ZoneKind {
    std::string_view name;
    ZoneStep begin;  // nullptr: nothing on entering
    ZoneStep end;    // nullptr: nothing on leaving
  };
  static const ZoneKind kZoneKinds[];
  static const ZoneKind* ZoneKindOf(std::string_view name);

  void ChangeSpeedBegin(engine::SceneObject& zone, engine::Collider2D& collider);
  void ChangeSpeedEnd(engine::SceneObject& zone, engine::Collider2D& collider);
  void GoldBegin(engine::SceneObject& zone, engine::Collider2D& collider);
  void OutBegin(engine::SceneObject& zone, engine::Collider2D& collider);
  void EndBegin(engine::SceneObject& zone, engine::Collider2D& collider);
  void BossShowEnd(engine::SceneObject& zone, engine::Collider2D& collider);
  void TriggerEnd(engine::SceneObject& zone, engine::Collider2D& collider);
  void EnterEnd(engine::SceneObject& zone, engine::Collider2D& collider);
  /// The guide and the track stopped, on the guided first level.
  void ShowGuide();
  /// The boss's attack is on, or on its way (the boss is shown).
  bool BossIsOut();

  engine::Cached<engine::Animator> roleAnimator;
  engine::Cached<engine::MeshRenderer> roleMesh;
  engine::Cached<engine::SceneObject> resurgenceEffect;
  bool isSafety = false;
  bool isBossATK = false;
};

/// The play field's character layer: loads the profile's character before its first frame,
/// wearing the wardrobe's hat, and resets it for every new run.
class RoleLayer : public engine::Component {
 public:
  /// Loads "Prefabs/RoleSpine/<RoleID>" as the child "Role_<RoleID>", the shapes of the hat
  /// worn ("Prefabs/HatSpine/<hatID>") added to its mesh. Does nothing while that character
  /// with that hat is loaded; one with another look is replaced (between runs: the wardrobe).
  void InitRoleObject();
  /// The look the profile asks for now (InitRoleObject), then the character cycled (off and
  /// on again): idle pose, flags cleared, mesh shown.
  void UpdateLayer();
  Player* CurPlayer() const { return curPlayer.get(); }

 protected:
  void OnStart() override { InitRoleObject(); }

 private:
  engine::Ref<Player> curPlayer;
  bool tried = false;  // the look below was loaded, or its template reported missing
  int loadedRole = 0;
  int loadedHat = 0;
};

}  // namespace Orvane
