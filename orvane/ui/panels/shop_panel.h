#pragma once
// ShopPanel: the gold counter, a free-gold button ("FreeBg/FreeBtn") that pays 100 gold for
// every rewarded advertisement watched to the end, and a close button ("CloseBtn"). Opened by
// the gold button of a gold panel between runs; destroyed when closed.
//
//   UIManager::Instance().ShowPanel(PanelName::Shop, 0);
//
// The advertisement's outcome is handled by one callback that holds no panel: an advertisement
// that ends after the shop has closed still pays. A failed or unanswered one pays nothing.
#include "engine/scene/cached.h"
#include "orvane/ui/panels/base_by_gold.h"

namespace engine::ui {
class Button;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class ShopPanel : public BaseByGold {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  static constexpr int kFreeGold = 100;

  engine::ui::Button* FreeBtn();   // "FreeBg/FreeBtn"
  engine::ui::Button* CloseBtn();  // "CloseBtn"

  /// Asks for a rewarded advertisement; success adds kFreeGold to the profile's gold.
  void GetFreeGoldAbs();
  /// Hides and destroys the shop (whatever it uncovers on its stack comes back 0.6 s later) and
  /// slides the play field back to its resting height.
  void CloseBtnClick();

  /// The back key presses the close button while it shows.
  void OnBackKey() override;

 protected:
  void OnStart() override;

 private:
  engine::Cached<engine::ui::Button> _FreeBtn;
  engine::Cached<engine::ui::Button> _CloseBtn;
};

}  // namespace Orvane
