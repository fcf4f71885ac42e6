#pragma once
// RunGold: the gold of the run being played, on the heads-up display (the main panel's child
// "RunGold", whose "Badge" holds the count "RunGoldTXT"). Each gold item the character takes
// shows at once in the count ("+3") and sends a small "+1" flying from above the character to
// it (kFlySeconds of game time). The badge is hidden while the run has taken no gold; a new run
// empties it (GameManager::GameStart). The profile's total, beside it, changes only when the
// win panel pays.
//
//   {"name": "RunGold", "components": [{"type": "RectTransform", ...}, {"type": "RunGold"}],
//    "children": [{"name": "Badge", "active": false, "children": [{"name": "RunGoldTXT", ...}]}]}
#include <cstddef>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/cached.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Text;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class RunGold : public engine::Component {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  static constexpr float kFlySeconds = 0.6f;
  /// Height above the character's feet where a "+1" starts, world units.
  static constexpr float kFlyFromHeight = 2.1f;

  engine::SceneObject* Badge();    // "Badge"
  engine::ui::Text* RunGoldTXT();  // "Badge/RunGoldTXT"
  /// The "+1"s on their way, oldest first.
  std::vector<engine::SceneObject*> Flying() const;

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  struct Flyer {
    engine::Ref<engine::SceneObject> label;
    engine::Vec2 from;  // anchored position it starts at
    double start;
  };
  /// The count into the badge, shown from 1 up.
  void Show(int gold);
  /// A "+1" leaving `delay` seconds from now.
  void Launch(double delay);
  /// Moves the "+1"s on; those that arrived go.
  void Fly();
  void DropFlyers();
  /// Where a "+1" starts: above the character, as an anchored position under this object
  /// (under the badge when there is no character or camera to place it by).
  engine::Vec2 StartPoint();

  engine::Cached<engine::SceneObject> badge;
  engine::Cached<engine::ui::Text> runGoldTXT;
  std::vector<Flyer> flyers;
  int shown = 0;
};

}  // namespace Orvane
