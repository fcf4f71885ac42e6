#pragma once
// The scenery movers of the play field, each stepped in the fixed step:
//
// MoveByBarrier: an object that moves left with the level track and, once it knows the end
//   position (the "SetEndPosX" message), posts LEVEL_PROGRESS after every move.
// MoveByRandom: a queue of decorations (its children) that drift left and are recycled to the
//   start; its MoveConfig is the asset SaveConst::MOVE_CONFIG_PATH + its object's name.
// MoveByRepeat: a tiled background whose sprite texture scrolls; counts fixed steps and
//   ignores GameManager::MoveSpeed.
//
// A MoveByRandom without its MoveConfig or with fewer than two children, and a MoveByRepeat
// without a sprite renderer, stay still and say so once on the error log.
#include <memory>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/object.h"

namespace engine {
struct Material;
}

namespace Orvane {

struct MoveConfig;

class MoveByBarrier : public engine::Component {
 public:
  float moveSpeed = 0;  // units per second, before GameManager::MoveSpeed

  /// The track's end position for progress reports; 0: none (no report).
  void SetEndPosX(float posX) { _EndPosX = posX; }
  float EndPosX() const { return _EndPosX; }

 protected:
  void OnFixedStep() override;

 private:
  float _EndPosX = 0;
};

class MoveByRandom : public engine::Component {
 public:
  /// The decorations in queue order: the leader first. Empty until the first frame.
  std::vector<engine::Ref<engine::SceneObject>>& MoveList() { return moveList; }
  /// The group's configuration, loaded on first use; nullptr when there is none.
  const MoveConfig* Config();
  /// Puts one decoration back at the start x, at a random or its own height.
  virtual void RecoverPos(engine::Transform& tempTrans);

  bool IsTempMove() const { return isTempMove; }
  float RoleStopSpeed() const { return roleStopSpeed; }

 protected:
  void OnStart() override;
  void OnFixedStep() override;

  float roleStopSpeed = 1;  // latches to 0.3 at the first step without a moving run (non-following)

 private:
  std::vector<engine::Ref<engine::SceneObject>> moveList;
  std::shared_ptr<const MoveConfig> config;
  bool isTempMove = false;
};

class MoveByRepeat : public engine::Component {
 public:
  float speed = 0;        // thousandths of the texture width per fixed step
  bool isFollow = true;   // true: scrolls only while the run moves

  /// The sprite renderer's own material on this object, fetched on first use; nullptr without one.
  engine::Material* Material();
  float OffSetX() const { return offSetX; }
  float RoleStopSpeed() const { return roleStopSpeed; }

 protected:
  void OnFixedStep() override;

 private:
  std::shared_ptr<engine::Material> material;
  float roleStopSpeed = 1;
  float offSetX = 0;
  bool reportedNoRenderer = false;
};

}  // namespace Orvane
