#pragma once
// Owner of the one live profile: loads it from the save file on first use (a fresh default
// profile when there is none), writes it back after every change and announces gold and level
// changes on the event bus.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/world.h"
#include "orvane/core/save_folder_lock.h"
#include "orvane/core/singleton.h"
#include "orvane/data/user_info_data.h"

namespace Orvane {

/// A profile for a World to start from instead of its save file, in the save file's bytes: the
/// replay of a recorded session plays on the profile the session started from.
///
///   world.System<StartingProfile>().bytes = recordedBytes;   // before the profile is loaded
///
/// With it the profile is taken from these bytes and kept in memory: the save folder is not
/// read, claimed or written by this World.
class StartingProfile : public engine::WorldSystem {
 public:
  explicit StartingProfile(engine::World&) {}
  std::vector<std::uint8_t> bytes;
};

class UserManager : public MonoSingleton<UserManager> {
 public:
  /// How a load ended.
  enum class LoadOutcome {
    Loaded,              // read from the save file now or earlier
    Created,             // there was no save file; the default profile was made
    Unreadable,          // (InspectLoad) the save file cannot be read; it is untouched, nothing loaded
    ReplacedUnreadable,  // the save file's content is bad; it was kept aside and a default saved
    KeptInMemory,        // the save file cannot be read for another reason; it is untouched and
                         // the default profile is kept in memory, never saved over it
  };

  /// The live profile, loaded on first use:
  /// - no save file: a new default profile, saved at once;
  /// - a save file whose bytes are not a profile: kept aside ("UserInfo.unreadable", or with
  ///   ".N" added when that name is taken) and a new default profile saved;
  /// - a save file that cannot be read for any other reason (permission, too many open files,
  ///   an I/O error, a folder in its place): left exactly as it is, one error line, and the run
  ///   goes on with a default profile kept in memory; nothing is saved in this process, the
  ///   next start reads the file again;
  /// - a field the game cannot run with (a character or boss id with no template while the
  ///   default one has a template, a current or unlocked level below 1): set to its default
  ///   with one warning each, and the repaired profile saved.
  /// The first load claims the save folder for the life of this manager (in the game, the
  /// life of the process; see SaveFolderLock) and removes the temporary files of interrupted
  /// saves. When another running game holds the folder, the profile is read as above but kept
  /// in memory: one error line, nothing is saved, nothing is moved aside.
  /// A World with a StartingProfile loads from its bytes instead (repaired as above; bytes that
  /// are not a profile: one error line and a default profile) and keeps the profile in memory.
  Orvane::UserInfoData& UserInfoData();
  /// Loads as UserInfoData() does, except that a save file that cannot be read for any reason
  /// is left exactly as it is and the profile stays not loaded, and stored values are kept as
  /// they are. For tools that report on a profile.
  LoadOutcome InspectLoad();
  bool IsLoaded() const { return userInfoData.has_value(); }
  /// True when changes reach the save file: false for a profile kept in memory (see above).
  bool SavesToFile() const { return !keptInMemory_; }

  /// Writes the live profile to its save file; failures are logged and swallowed. A profile kept
  /// in memory is not written.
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
  LoadOutcome Load(bool forGame);
  /// Loads from the World's StartingProfile, in memory.
  LoadOutcome LoadStartingProfile(const StartingProfile& start, bool forGame);
  /// Claims the save folder once and clears it of interrupted saves; on failure, says why.
  void ClaimSaveFolder();
  /// Sets the fields the game cannot run with to their defaults, one warning each; true when
  /// any was.
  bool RepairUnplayable(Orvane::UserInfoData& data);
  /// Stores through `field`, runs `announce`, then saves (also when `announce` throws).
  template <class V, class F>
  void Set(V Orvane::UserInfoData::* field, V value, F&& announce);

  std::optional<Orvane::UserInfoData> userInfoData;  // empty until loaded
  std::optional<SaveFolderLock> folderLock_;         // claimed at the first load
  bool keptInMemory_ = false;                         // the profile is never saved (the load said why)
};

}  // namespace Orvane
