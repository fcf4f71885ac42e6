#pragma once
// BaseByClose: a panel with a close button ("CloseBtn") that can appear after a delay and closes
// the panel through the panel manager, optionally destroying it.
//
//   void RevivePanel::OnStart() { CloseBtnInit(2, true); }  // the button shows 2 s later
//
// The reveal is a timer call under the one tag "CloseBtnInvokeShow" that every such panel
// shares: disabling any close-button panel cancels every pending reveal, its own and the
// others'. Screens that extend the disable hook run this one first.
#include "engine/scene/cached.h"
#include "engine/scene/object.h"
#include "orvane/ui/base_panel.h"

namespace engine::ui {
class Button;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class BaseByClose : public BasePanel {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  /// The button at "CloseBtn" (added there when the child has none), looked up again once gone;
  /// each lookup adds CloseBtnClick to its click listeners. Null when the child is missing.
  engine::ui::Button* CloseBtn();
  /// Remembers whether closing destroys; shows the close button at once (showTime 0) or hides
  /// it and shows it `showTime` game seconds later.
  virtual void CloseBtnInit(float showTime, bool _isDestory);
  /// Closes the panel: UIManager::HidePanel(its own name, isDestory, 0).
  virtual void CloseBtnClick();
  /// The back key is the close button, while it shows and can be pressed.
  void OnBackKey() override;

 protected:
  void OnDisable() override;

  engine::Cached<engine::ui::Button> closeBtn;
  bool isDestory = false;
};

}  // namespace Orvane
