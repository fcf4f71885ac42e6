#pragma once
// GuidePanel: the first level's hint. The character shows it (and holds the track) each time it
// reaches safety while only level 1 is unlocked; the next touch, start or revive closes it and
// lets the track move again.
#include <functional>

#include "engine/scene/cached.h"
#include "orvane/core/event_bus.h"
#include "orvane/ui/base_panel.h"

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class GuidePanel : public BasePanel, public Subscriber {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  engine::SceneObject* TileObj();  // child "Tile"
  void InitCallback(std::function<void()> _callback) { callback = std::move(_callback); }
  /// On every IS_GAME_PAUSH (the payload is not looked at).
  void CloseBtnClick(RoleState isDie);

 protected:
  void DeclareHandlers(HandlerTable& table) const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Cached<engine::SceneObject> tileObj;
  std::function<void()> callback;
};

}  // namespace Orvane
