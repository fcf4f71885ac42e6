/*
 * Binds a two-button question to its outcomes: yes sets a flag on the world's platform object and
 * returns without hiding the panel, while no goes through the UI manager and leaves the flag
 * alone.
 */
#include "orvane/ui/panels/quit_panel.h"

#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/panel_calls.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

engine::ui::Button* QuitPanel::YesBtn() { return Child(yesBtn, "YesBtn"); }

engine::ui::Button* QuitPanel::NoBtn() { return Child(noBtn, "NoBtn"); }

void QuitPanel::OnStart() {
  OnClick(YesBtn(), *this, &QuitPanel::YesBtnClick);
  OnClick(NoBtn(), *this, &QuitPanel::NoBtnClick);
}

void QuitPanel::YesBtnClick() { world().platform().quitRequested = true; }

void QuitPanel::NoBtnClick() { UIManager::Instance().HidePanel(PanelName::Quit, true, 0); }

void QuitPanel::Register(engine::ComponentTypes& types) { types.Register<QuitPanel>("QuitPanel"); }

}  // namespace Orvane
