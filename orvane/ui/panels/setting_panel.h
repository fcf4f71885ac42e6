#pragma once
// SettingPanel: the four switches of the profile — music, sound (the game's sounds and the
// vibration of a death), weather (the rain) and hot pixel (the screen effects: the
// post-processing volume with its vignette and film grain, a death's shake and flash, the shade
// outside the boss's beam) — opened from the main screen and destroyed when closed, so each
// opening is a fresh instance.
//
//   UIManager::Instance().ShowPanel(PanelName::Setting, 0);
//
// Each enabling sets the toggles from the profile (music, sound, weather, hot pixel). The
// change listeners are added before the first frame, after that first setting, so opening the
// screen changes nothing; from then on every change of a toggle, by a click or by code, stores
// its flag (the profile saves itself) and applies it at once: music plays or pauses, the rain
// and the volume show or hide. Sound is only stored. Closing saves the profile once more.
#include "engine/scene/cached.h"
#include "orvane/ui/panels/base_by_close.h"

namespace engine::ui {
class Toggle;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class SettingPanel : public BaseByClose {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  // The toggles under the panel root, looked up on first use (added to a bare child) and again
  // once gone; null when the child is missing.
  engine::ui::Toggle* MusicValue();     // "MusicValue"
  engine::ui::Toggle* SouderValue();    // "SoundValue"
  engine::ui::Toggle* WeatherValue();   // "WeatherValue"
  engine::ui::Toggle* HotPiexlValue();  // "HotPixelValue"

  void MusceValueChange(bool isOn);
  void SoundValueChange(bool isOn);
  void WeatherValueChange(bool isOn);
  void HotPiexlValueChange(bool isOn);

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;

 private:
  engine::Cached<engine::ui::Toggle> _MusicValue;
  engine::Cached<engine::ui::Toggle> _SouderValue;
  engine::Cached<engine::ui::Toggle> _WeatherValue;
  engine::Cached<engine::ui::Toggle> _HotPiexlValue;
  // The panel manager loads a panel enabled and disables it at once; only a panel that has been
  // shown saves the profile when it is disabled.
  bool started = false;
};

}  // namespace Orvane
