#pragma once
// BossLayer: the play field's boss layer. It loads the profile's boss once before its first
// frame and keeps it hidden (inactive). Each IS_BOSS_SHOW starts one cycle, timed from the post:
//   0 s    boss shown, rain rising to 0.4, the attack scheduled under timer tag "BossATKTime"
//   0.5 s  attack routine starts
//   2.5 s  animator "ATK" true
//   3.5 s  light on (with the screen-effects switch on, the screen darkens a little outside its
//          beam: the light's ShadeOutside), IS_BOSS_ATK true (on the guided first level, held
//          while the guide holds the track)
//   6.5 s  "ATK" false, light off, IS_BOSS_ATK false
//   6.6 s  boss hides ("Hide" true), rain falling to 0.13
// A started routine runs to its end unless the layer's object is deactivated or destroyed, or
// the run is left (StopCycle).
#include "engine/scene/cached.h"
#include "engine/scene/object.h"
#include "engine/time/routine.h"
#include "orvane/core/event_bus.h"

namespace engine {
class Animator;
}

namespace Orvane {

class BossLayer : public engine::Component, public Subscriber {
 public:
  // Found on first use and cached; nullptr when missing.
  engine::Animator* BossAnimator();  // on the boss's own object
  engine::Transform* BossTrans();    // the loaded boss
  void SetBossTrans(engine::Transform* trans);
  engine::SceneObject* BossLight();  // the boss's child "Light"
  /// The profile's boss id.
  int BossID();
  /// Between showing and hiding.
  bool IsBossShow() const { return isBossShow; }

  /// IS_BOSS_SHOW, and called by the attack's end and by UpdateLayer: shows the boss and
  /// schedules its attack, or lets it hide.
  void BossShow(bool isShow);
  /// A new attack routine (true: the attack; false: its end) for StartRoutine on this layer.
  engine::Routine BossATK(bool isATK);
  /// Loads "Prefabs/BossSpine/<BossID>" as the inactive child "Boss_<BossID>" at (0, -7, 0).
  /// Does nothing while that boss is loaded; another one is replaced unless it is showing
  /// (between runs: the wardrobe).
  void InitRoleObject();
  /// The boss the profile asks for now (InitRoleObject), hidden and deactivated for a new run;
  /// a running cycle goes on to its end.
  void UpdateLayer();
  /// The run the cycle belongs to was left before its end (the pause panel's Restart or Home):
  /// the cycle stops where it stands, a start still pending included, so that its attack never
  /// lands on the next run; the light goes off and the boss hides.
  void StopCycle();

 protected:
  void DeclareHandlers(HandlerTable& table) const override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override { InitRoleObject(); }

 private:
  engine::SceneObject* Boss() const { return bossTrans.get(); }
  void SetAttack(bool on);
  void SetLight(bool on);

  engine::Cached<engine::Animator> bossAnimator;
  engine::Ref<engine::SceneObject> bossTrans;  // set by SetBossTrans, never looked up
  engine::Cached<engine::SceneObject> bossLight;
  bool isBossShow = false;
  bool tried = false;  // the boss below was loaded, or its template reported missing
  int loadedBoss = 0;
};

}  // namespace Orvane
