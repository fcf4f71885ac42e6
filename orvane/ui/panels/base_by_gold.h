#pragma once
// BaseByGold: a panel with a gold counter that follows the player's gold and a gold button that
// opens the shop. The button is the child "Gold", the counter its child "GoldNumTXT".
//
//   class MainPanel : public BaseByGold { ... DeclareHandlers: BaseByGold::DeclareHandlers(t) first };
//
// While enabled the panel is on the event bus (GOLD_NUM_CHANGE writes the new total into the
// counter); each enabling first refreshes the counter from the profile, so changes made while
// it was hidden show at once. The gold button opens "ShopPanel" when no run is started; a gold
// button that is not interactable when first looked up is a plain display and never opens it.
#include "engine/scene/cached.h"
#include "engine/scene/object.h"
#include "orvane/core/event_bus.h"
#include "orvane/ui/base_panel.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class BaseByGold : public BasePanel, public Subscriber {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  /// The button at "Gold", looked up again once gone; null when missing.
  engine::ui::Button* AddGoldBtn();
  /// The label at "GoldNumTXT" under the gold button; null when either is missing.
  engine::ui::Text* GoldNumTXT();
  /// GOLD_NUM_CHANGE: the new total, as a plain decimal integer.
  void GoldNumChnage(int num);
  /// The profile's gold into the counter.
  void UpdateGoldTXT();

 protected:
  void DeclareHandlers(HandlerTable& table) const override;
  void OnEnable() override;
  void OnDisable() override;

  engine::Cached<engine::ui::Button> _AddGoldBtn;
  engine::Cached<engine::ui::Text> goldNumTXT;
};

}  // namespace Orvane
