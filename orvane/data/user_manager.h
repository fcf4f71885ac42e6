#pragma once
// Owner of the one live profile: loads it from the save file on first use (a fresh default
// profile when there is none), writes it back after every change and announces gold and level
// changes on the event bus.
#include <optional>

#include "orvane/core/singleton.h"
#include "orvane/data/user_info_data.h"

namespace Orvane {

class UserManager : public MonoSingleton<UserManager> {
 public:
  /// How a load ended.
  enum class LoadOutcome {
    Loaded,              // read from the save file now or earlier
    Created,             // there was no save file; the default profile was made and saved
    Unreadable,          // the save file cannot be read; it is untouched and nothing is loaded
    ReplacedUnreadable,  // the save file could not be read; it was kept aside, a default saved
  };

  /// The live profile, loaded on first use. An unreadable save file is kept aside
  /// ("UserInfo.unreadable", or with ".N" added when that name is taken) and the game goes on
  /// with a new default profile, saved at once.
  Orvane::UserInfoData& UserInfoData();
  /// Loads as UserInfoData() does, except that an unreadable save file is left exactly as it is
  /// and the profile stays not loaded. For tools that report on a profile.
  LoadOutcome InspectLoad();
  bool IsLoaded() const { return userInfoData.has_value(); }

  /// Writes the live profile to its save file; failures are logged and swallowed.
  void SaveUserInfoData();
  void Save() { SaveUserInfoData(); }

  // Each setter loads the profile if needed, stores the value, posts where noted (the value as
  // an int payload; also when unchanged), then saves.
  int GoldNum() { return UserInfoData().goldNum; }
  void SetGoldNum(int value);  // posts EventCMD::GOLD_NUM_CHANGE
  int CurLevel() { return UserInfoData().curLevel; }
  void SetCurLevel(int value);  // posts EventCMD::LEVEL_CHANGE
  int RoleID() { return UserInfoData().roleID; }
  void SetRoleID(int value);
  int BossID() { return UserInfoData().bossID; }
  void SetBossID(int value);
  bool MusicValue() { return UserInfoData().musicValue; }
  void SetMusicValue(bool value);
  bool SoundValue() { return UserInfoData().soundValue; }
  void SetSoundValue(bool value);
  bool WeathValue() { return UserInfoData().weathValue; }
  void SetWeathValue(bool value);
  bool HotPixelValue() { return UserInfoData().hotPixelValue; }
  void SetHotPixelValue(bool value);
  int UnlockLevelIndex() { return UserInfoData().unlockLevelIndex; }
  void SetUnlockLevelIndex(int value);

  // Additions through the setters above, held at the 32-bit limits instead of wrapping.
  void AddGold(int delta);
  void AddCurLevel(int delta);
  void AddUnlockLevelIndex(int delta);

 private:
  LoadOutcome Load(bool replaceUnreadable);
  /// Stores through `field`, runs `announce`, then saves (also when `announce` throws).
  template <class V, class F>
  void Set(V Orvane::UserInfoData::*field, V value, F&& announce);

  std::optional<Orvane::UserInfoData> userInfoData;  // empty until loaded
};

}  // namespace Orvane
