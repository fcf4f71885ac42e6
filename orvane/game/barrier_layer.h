#pragma once
// BarrierLayer: the level track on the scene object "BarrierLayer". It builds the current
// level from its LevelConfig (barriers, gold items, the end marker "End_9001001", the title
// "LevelTitle"), scrolls left every fixed step while the run moves, and posts LEVEL_PROGRESS.
// A level past the last configured one plays the nearest configured level below it
// (LoadLevelTrack); with none the track stays empty and a run of it cannot start.
// Track coordinates: local x starts at 0 and decreases as the track scrolls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/cached.h"
#include "engine/scene/object.h"
#include "engine/time/routine.h"

namespace engine {
class Resources;
}
namespace engine::ui {
class Text;
}

namespace Orvane {

struct LevelConfig;

class BarrierLayer : public engine::Component {
 public:
  /// The template id of the gold items the build places from the level's gold list.
  static constexpr int kGoldItemId = 8000000;
  /// Most scene objects the build of one level may create (its barriers and gold items, their
  /// templates expanded; as many as one template may hold): a level past it is not built.
  static constexpr std::size_t kMaxLevelObjects = 100000;
  /// The scene objects the build of `config` creates; a missing or malformed template counts none.
  static std::size_t LevelObjects(const LevelConfig& config, engine::Resources& resources);

  /// Tears the current build down and builds the current level again.
  void UpdateLayer();
  void CreateLayer();
  /// Reached by the "SetEndPosX" message the build sends to its own object.
  void SetEndPosX(float posX) { _EndPosX = posX; }
  /// One scrolling step (every fixed step).
  void Move();
  void UpdateLevelTitle();
  void HideLevelTitle();
  engine::Routine CreateGoldItem(std::shared_ptr<const LevelConfig> config);

  engine::SceneObject* End_9001001();
  engine::SceneObject* LevelTitle();
  engine::ui::Text* LevelTXT();

  float moveSpeed = 0;  // authored: the track's base speed in units per second
  float EndPosX() const { return _EndPosX; }
  /// The gold items the last build places (its level's gold list; 0 for an empty track).
  int GoldPlaced() const { return goldPlaced; }
  /// Why the last build left the track empty ("no usable level configuration at or below
  /// Config/Level/00000"); empty once a build succeeded.
  const std::string& NoTrackReason() const { return noTrack; }
  bool IsTitleShow() const { return isTitleShow; }
  const std::vector<engine::Ref<engine::SceneObject>>& BarrierObjList() const { return _BarrierObjList; }

 protected:
  void OnFixedStep() override { Move(); }

 private:
  std::vector<engine::Ref<engine::SceneObject>> _BarrierObjList;
  engine::Cached<engine::SceneObject> _EndObj;
  engine::Cached<engine::SceneObject> _LevelTitle;
  engine::Cached<engine::ui::Text> _LevelTXT;
  float _EndPosX = 0;
  int goldPlaced = 0;
  bool isTitleShow = false;
  std::string noTrack;
  engine::RoutineHandle goldRoutine;  // the running gold placement, stopped by a rebuild
};

}  // namespace Orvane
