#pragma once
// Names of the game's panels: at once the registry key, the UIConfig asset's name, the object
// template's name and the live panel's scene-object name.

namespace Orvane {

struct PanelName {
  static constexpr const char* Loading = "LoadingPanel";
  static constexpr const char* Main = "MainPanel";
  static constexpr const char* Revive = "RevivePanel";
  static constexpr const char* GameFailed = "GameFailedPanel";
  static constexpr const char* Win = "WinPanel";
  static constexpr const char* Setting = "SettingPanel";
  static constexpr const char* Shop = "ShopPanel";
  static constexpr const char* Level = "LevelPanel";
  static constexpr const char* Rewards = "RewardsPanel";
  static constexpr const char* Capsule = "CapsulePanel";
  static constexpr const char* Clothes = "ClothesPanel";
  static constexpr const char* Guide = "GuidePanel";
  static constexpr const char* Pause = "PausePanel";
  static constexpr const char* Quit = "QuitPanel";
};

}  // namespace Orvane
