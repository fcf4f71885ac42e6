/*
 * Holds the one live profile: it is loaded on first use, changed through setters and saved after
 * each change. A load takes the profile from the World's StartingProfile if there is one;
 * otherwise it claims the save folder, reads the file and repairs, replaces or leaves it according
 * to the read's status. These paths share keptInMemory_, set when the file must not be written,
 * after which changes stay in this process. Setters go through Set, which announces a change
 * before saving it. The folder must be claimed before the file is read, since the claim may rule
 * out saving.
 */
#include "orvane/data/user_manager.h"

#include <string>
#include <tuple>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/saturating.h"
#include "orvane/core/save_const.h"
#include "orvane/core/util.h"

namespace Orvane {
namespace {

constexpr const char* kUnreadableSuffix = ".unreadable";

}  // namespace

// A game load always leaves a profile, if only a default one, so the dereference holds;
// InspectLoad may leave none.
Orvane::UserInfoData& UserManager::UserInfoData() {
  if (!userInfoData) Load(/*forGame=*/true);
  return *userInfoData;
}

UserManager::LoadOutcome UserManager::InspectLoad() { return Load(/*forGame=*/false); }

void UserManager::ClaimSaveFolder() {
  // Claimed once and kept in the member, so the lock outlives this call. Without a folder nothing
  // is stored and the next load tries again.
  if (folderLock_) return;
  std::optional<std::filesystem::path> folder = Util::SaveFolder();
  if (!folder) return;  // no World: every save and read reports that itself
  const SaveFolderLock& lock = folderLock_.emplace(*folder);
  switch (lock.state()) {
    case SaveFolderLock::State::Held: {
      // Of every save file the folder holds: the profile and the wardrobe beside it.
      int removed = 0;
      // Done only while holding the lock: without it, a temporary could belong to a save another
      // game is still writing.
      for (const char* file : {SaveConst::USER_DATA, SaveConst::CLOTHES_DATA})
        removed += Util::RemoveStaleTemporaries(lock, file);
      if (removed)
        engine::LogInfo("Removed " + std::to_string(removed) + " temporary file(s) left by interrupted saves in \"" +
                        folder->string() + "\"");
      break;
    }
    case SaveFolderLock::State::InUse:
      // The load still goes on to read the file; only writing is ruled out, so two games do not
      // overwrite each other's progress.
      keptInMemory_ = true;
      engine::LogError("The profile cannot be saved: " + lock.error() +
                       "; this run keeps its profile in memory and saves nothing");
      break;
    case SaveFolderLock::State::Failed:  // saves still go on; each one reports its own failure
      engine::LogWarning("Saving without the save folder's lock: " + lock.error());
      break;
  }
}

UserManager::LoadOutcome UserManager::LoadStartingProfile(const StartingProfile& start, bool forGame) {
  keptInMemory_ = true;
  std::string error;
  const std::optional<SavedRecord> record = Nrbf::Read(start.bytes, error);
  userInfoData = record ? FromRecord<Orvane::UserInfoData>(*record, error) : std::nullopt;
  if (!userInfoData) {
    engine::LogError("The starting profile cannot be read: " + error + "; this run plays on a default profile");
    userInfoData.emplace();
  } else if (forGame) {
    // The result is ignored because this profile is never saved.
    RepairUnplayable(*userInfoData);
  }
  return LoadOutcome::Loaded;
}

UserManager::LoadOutcome UserManager::Load(bool forGame) {
  if (userInfoData) return LoadOutcome::Loaded;
  // Checked before the claim, so a replay neither locks the save folder nor reads the profile in
  // it.
  if (const StartingProfile* start = world().FindSystem<StartingProfile>()) return LoadStartingProfile(*start, forGame);
  ClaimSaveFolder();
  Util::ReadResult<Orvane::UserInfoData> read = Util::LoadData<Orvane::UserInfoData>(SaveConst::USER_DATA);
  switch (read.status) {
    case Util::ReadStatus::Read:
      userInfoData = std::move(read.data);
      // Repairs are saved at once, so the same warning need not return at the next start. An
      // inspecting load keeps the values as stored.
      if (forGame && RepairUnplayable(*userInfoData)) SaveUserInfoData();
      return LoadOutcome::Loaded;
    case Util::ReadStatus::Missing:
      userInfoData.emplace();
      SaveUserInfoData();
      return LoadOutcome::Created;
    case Util::ReadStatus::BadContent:
      if (forGame && SavesToFile()) {
        // The bad file stays for support to look at; the game goes on with a new profile.
        std::string error;
        if (auto aside = Util::SetAside(SaveConst::USER_DATA, kUnreadableSuffix, error))
          engine::LogError("The profile " + read.error + "; kept it as \"" + aside->string() +
                           "\" and started a new profile");
        else
          engine::LogError("The profile " + read.error + "; it cannot be kept aside (" + error +
                           "); started a new profile");
        userInfoData.emplace();
        SaveUserInfoData();
        return LoadOutcome::ReplacedUnreadable;
      }
      break;
    case Util::ReadStatus::Failed: break;
  }
  // No verdict on the file's content, or not this run's folder to change: the file is left be.
  if (!forGame) {
    engine::LogError("The profile " + read.error + "; it was left as it is");
    return LoadOutcome::Unreadable;
  }
  // Set before a setter can save, so the defaults never overwrite a file that may only be
  // unreadable for now.
  keptInMemory_ = true;
  engine::LogError("The profile " + read.error +
                   "; it was left as it is, and this run goes on with a default profile kept in memory that is "
                   "never saved over it");
  userInfoData.emplace();
  return LoadOutcome::KeptInMemory;
}

bool UserManager::RepairUnplayable(Orvane::UserInfoData& data) {
  const Orvane::UserInfoData defaults;
  bool repaired = false;
  auto repair = [&](int& field, int fallback, const std::string& name, const std::string& fault) {
    engine::LogWarning("The profile's " + name + " " + std::to_string(field) + " " + fault + "; set to " +
                       std::to_string(fallback));
    field = fallback;
    repaired = true;
  };
  // Only the lower end is checked: 0 becomes 1, while a level past the last configured one can
  // stay because LoadLevelTrack falls back to the nearest below.
  for (auto [field, fallback, name] :
       {std::tuple{&Orvane::UserInfoData::curLevel, defaults.curLevel, "curLevel"},
        std::tuple{&Orvane::UserInfoData::unlockLevelIndex, defaults.unlockLevelIndex, "unlockLevelIndex"}})
    if (data.*field < 1) repair(data.*field, fallback, name, "is below 1");

  // An id is judged only against content that has the default's template: without that, the
  // content is what is missing, and the player's choice is kept.
  const engine::Resources& store = world().resources();
  auto templatePath = [](const char* prefix, int id) { return std::string(prefix) + std::to_string(id); };
  using Id = std::tuple<int Orvane::UserInfoData::*, int, const char*, const char*, const char*>;
  for (auto [field, fallback, prefix, name, kind] :
       {Id{&Orvane::UserInfoData::roleID, defaults.roleID, SaveConst::ROLE_TEMPLATE_PATH, "roleID", "character"},
        Id{&Orvane::UserInfoData::bossID, defaults.bossID, SaveConst::BOSS_TEMPLATE_PATH, "bossID", "boss"}}) {
    const std::string path = templatePath(prefix, data.*field);
    const bool playable = data.*field == fallback || store.Exists(path, ".prefab");
    // With roleID 2001009 and no such template, the id becomes 2001001 only if that template
    // exists; if both are absent, 2001009 stays.
    if (playable || !store.Exists(templatePath(prefix, fallback), ".prefab")) continue;
    repair(data.*field, fallback, name, std::string("has no ") + kind + " template (" + path + ")");
  }
  return repaired;
}

void UserManager::SaveUserInfoData() {
  if (!userInfoData) {
    engine::LogError("SaveUserInfoData: the profile is not loaded; nothing was saved");
    return;
  }
  if (!SavesToFile()) return;  // the load said why, once
  Util::SavaData(SaveConst::USER_DATA, *userInfoData);
}

// The field changes first, so handlers that read the profile see the new value. Saving comes last
// and writes the whole profile, so whatever a handler changed in it meanwhile is included.
template <class V, class F>
void UserManager::Set(V Orvane::UserInfoData::* field, V value, F&& announce) {
  UserInfoData().*field = value;
  try {
    announce();
  } catch (...) {
    // A failing handler reaches the caller, but the change is on disk first.
    SaveUserInfoData();
    throw;
  }
  SaveUserInfoData();
}

// The event is posted even when the value is the same as before, as Set does not compare.
void UserManager::SetGoldNum(int value) {
  Set(&Orvane::UserInfoData::goldNum, value,
      [value] { EventBus::Instance().Post(EventCMD::GOLD_NUM_CHANGE, std::int32_t{value}); });
}
void UserManager::SetCurLevel(int value) {
  Set(&Orvane::UserInfoData::curLevel, value,
      [value] { EventBus::Instance().Post(EventCMD::LEVEL_CHANGE, std::int32_t{value}); });
}
void UserManager::SetRoleID(int value) {
  Set(&Orvane::UserInfoData::roleID, value, [] {});
}
void UserManager::SetBossID(int value) {
  Set(&Orvane::UserInfoData::bossID, value, [] {});
}
void UserManager::SetMusicValue(bool value) {
  Set(&Orvane::UserInfoData::musicValue, value, [] {});
}
void UserManager::SetSoundValue(bool value) {
  Set(&Orvane::UserInfoData::soundValue, value, [] {});
}
void UserManager::SetWeathValue(bool value) {
  Set(&Orvane::UserInfoData::weathValue, value, [] {});
}
void UserManager::SetHotPixelValue(bool value) {
  Set(&Orvane::UserInfoData::hotPixelValue, value, [] {});
}
void UserManager::SetUnlockLevelIndex(int value) {
  Set(&Orvane::UserInfoData::unlockLevelIndex, value, [] {});
}

// The sum is capped instead of overflowing: 2147483600 plus 100 stops at 2147483647. Going through
// the setters keeps the save and any event they post.
void UserManager::AddGold(int delta) { SetGoldNum(SaturatingAdd(GoldNum(), delta)); }
void UserManager::AddCurLevel(int delta) { SetCurLevel(SaturatingAdd(CurLevel(), delta)); }
void UserManager::AddUnlockLevelIndex(int delta) { SetUnlockLevelIndex(SaturatingAdd(UnlockLevelIndex(), delta)); }

}  // namespace Orvane
