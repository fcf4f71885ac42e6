#include "orvane/data/user_manager.h"

#include <string>

#include "engine/log.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/saturating.h"
#include "orvane/core/save_const.h"
#include "orvane/core/util.h"

namespace Orvane {
namespace {

constexpr const char* kUnreadableSuffix = ".unreadable";

std::string ProfilePathText() {
  auto path = Util::SavePath(SaveConst::USER_DATA);
  if (!path) return SaveConst::USER_DATA;
  std::string out(1, '"');
  out += path->string();
  out += '"';
  return out;
}

}  // namespace

Orvane::UserInfoData& UserManager::UserInfoData() {
  if (!userInfoData) Load(/*replaceUnreadable=*/true);
  return *userInfoData;
}

UserManager::LoadOutcome UserManager::InspectLoad() { return Load(/*replaceUnreadable=*/false); }

UserManager::LoadOutcome UserManager::Load(bool replaceUnreadable) {
  if (userInfoData) return LoadOutcome::Loaded;
  if (Util::HasData(SaveConst::USER_DATA)) {
    userInfoData = Util::ReadData<Orvane::UserInfoData>(SaveConst::USER_DATA);
    if (userInfoData) return LoadOutcome::Loaded;
    if (!replaceUnreadable) return LoadOutcome::Unreadable;
    // The bad file stays for support to look at; the game goes on with a new profile.
    std::string error;
    if (auto aside = Util::SetAside(SaveConst::USER_DATA, kUnreadableSuffix, error))
      engine::LogError("The profile " + ProfilePathText() + " cannot be read; kept it as \"" + aside->string() +
                       "\" and started a new profile");
    else
      engine::LogError("The profile " + ProfilePathText() + " cannot be read and cannot be kept aside (" + error +
                       "); started a new profile");
    userInfoData.emplace();
    SaveUserInfoData();
    return LoadOutcome::ReplacedUnreadable;
  }
  userInfoData.emplace();
  SaveUserInfoData();
  return LoadOutcome::Created;
}

void UserManager::SaveUserInfoData() {
  if (!userInfoData) {
    engine::LogError("SaveUserInfoData: the profile is not loaded; nothing was saved");
    return;
  }
  Util::SavaData(SaveConst::USER_DATA, *userInfoData);
}

template <class V, class F>
void UserManager::Set(V Orvane::UserInfoData::*field, V value, F&& announce) {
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

void UserManager::SetGoldNum(int value) {
  Set(&Orvane::UserInfoData::goldNum, value,
      [value] { EventBus::Instance().Post(EventCMD::GOLD_NUM_CHANGE, std::int32_t{value}); });
}
void UserManager::SetCurLevel(int value) {
  Set(&Orvane::UserInfoData::curLevel, value,
      [value] { EventBus::Instance().Post(EventCMD::LEVEL_CHANGE, std::int32_t{value}); });
}
void UserManager::SetRoleID(int value) { Set(&Orvane::UserInfoData::roleID, value, [] {}); }
void UserManager::SetBossID(int value) { Set(&Orvane::UserInfoData::bossID, value, [] {}); }
void UserManager::SetMusicValue(bool value) { Set(&Orvane::UserInfoData::musicValue, value, [] {}); }
void UserManager::SetSoundValue(bool value) { Set(&Orvane::UserInfoData::soundValue, value, [] {}); }
void UserManager::SetWeathValue(bool value) { Set(&Orvane::UserInfoData::weathValue, value, [] {}); }
void UserManager::SetHotPixelValue(bool value) { Set(&Orvane::UserInfoData::hotPixelValue, value, [] {}); }
void UserManager::SetUnlockLevelIndex(int value) { Set(&Orvane::UserInfoData::unlockLevelIndex, value, [] {}); }

void UserManager::AddGold(int delta) { SetGoldNum(SaturatingAdd(GoldNum(), delta)); }
void UserManager::AddCurLevel(int delta) { SetCurLevel(SaturatingAdd(CurLevel(), delta)); }
void UserManager::AddUnlockLevelIndex(int delta) { SetUnlockLevelIndex(SaturatingAdd(UnlockLevelIndex(), delta)); }

}  // namespace Orvane
