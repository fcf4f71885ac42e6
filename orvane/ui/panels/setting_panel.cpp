/*
 * Keeps four toggles and the user profile in step, in both directions. Enabling copies the profile
 * into the toggles; a change handler writes its flag back and, for all but sound, then has the
 * audio or effect manager act on it.
 */
#include "orvane/ui/panels/setting_panel.h"

#include "engine/scene/types.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/audio_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/ui/panels/panel_calls.h"

namespace Orvane {

engine::ui::Toggle* SettingPanel::MusicValue() { return Child(_MusicValue, "MusicValue"); }
engine::ui::Toggle* SettingPanel::SouderValue() { return Child(_SouderValue, "SoundValue"); }
engine::ui::Toggle* SettingPanel::WeatherValue() { return Child(_WeatherValue, "WeatherValue"); }
engine::ui::Toggle* SettingPanel::HotPiexlValue() { return Child(_HotPiexlValue, "HotPixelValue"); }

// PlayBGM() is given no value, so the new flag has to be in the profile before the call.
void SettingPanel::MusceValueChange(bool isOn) {
  UserManager::Instance().SetMusicValue(isOn);
  AudioManager::Instance().PlayBGM();
}

void SettingPanel::SoundValueChange(bool isOn) { UserManager::Instance().SetSoundValue(isOn); }

// Here the effect manager receives the new state directly, as it does for the hot pixel switch.
void SettingPanel::WeatherValueChange(bool isOn) {
  UserManager::Instance().SetWeathValue(isOn);
  EffectManager::Instance().SetRain2DShow(isOn);
}

void SettingPanel::HotPiexlValueChange(bool isOn) {
  UserManager::Instance().SetHotPixelValue(isOn);
  EffectManager::Instance().SetValumeShow(isOn);
}

void SettingPanel::OnEnable() {
  UserManager& user = UserManager::Instance();
  if (engine::ui::Toggle* t = MusicValue()) t->SetIsOn(user.MusicValue());
  if (engine::ui::Toggle* t = SouderValue()) t->SetIsOn(user.SoundValue());
  if (engine::ui::Toggle* t = WeatherValue()) t->SetIsOn(user.WeathValue());
  if (engine::ui::Toggle* t = HotPiexlValue()) t->SetIsOn(user.HotPixelValue());
}

void SettingPanel::OnStart() {
  // Set on the first start and not cleared again, so each later disabling of this instance saves.
  started = true;
  OnChange(MusicValue(), *this, &SettingPanel::MusceValueChange);
  OnChange(SouderValue(), *this, &SettingPanel::SoundValueChange);
  OnChange(WeatherValue(), *this, &SettingPanel::WeatherValueChange);
  OnChange(HotPiexlValue(), *this, &SettingPanel::HotPiexlValueChange);
  // The delay is 0 seconds, so the close button is not held back as it is on the revive and
  // rewards panels.
  CloseBtnInit(0, true);
}

void SettingPanel::OnDisable() {
  BaseByClose::OnDisable();
  // Existing(): a panel torn down with its World must not make a new profile owner.
  if (UserManager* user = UserManager::Existing(); user && started) user->SaveUserInfoData();
}

void SettingPanel::Register(engine::ComponentTypes& types) {
  types.Register<SettingPanel>("SettingPanel").Inherits<BaseByClose>(types);
}

}  // namespace Orvane
