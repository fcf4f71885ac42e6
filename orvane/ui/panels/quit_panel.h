#pragma once
// QuitPanel: the question the back key asks on the idle main screen before the game ends.
// "Yes" asks the host to end the session (engine::Platform::quitRequested: the window closes);
// "No", and the back key again, close the question.
//
// Children (looked up on first use, again once gone): "YesBtn", "NoBtn".
#include "engine/scene/cached.h"
#include "orvane/ui/base_panel.h"

namespace engine::ui {
class Button;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class QuitPanel : public BasePanel {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  engine::ui::Button* YesBtn();
  engine::ui::Button* NoBtn();

  void YesBtnClick();
  void NoBtnClick();
  void OnBackKey() override { NoBtnClick(); }

 protected:
  void OnStart() override;

 private:
  engine::Cached<engine::ui::Button> yesBtn;
  engine::Cached<engine::ui::Button> noBtn;
};

}  // namespace Orvane
