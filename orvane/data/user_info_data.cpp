/*
 * Builds a profile from explicit values and describes its fields for the save file. The layout
 * pairs each stored name with a pointer to member, so generic record code can reach the fields
 * without knowing the class.
 */
#include "orvane/data/user_info_data.h"

namespace Orvane {

// The initialisers follow declaration order, the order in which members are really set, while
// unlockLevelIndex is the fifth parameter. The first five arguments are all int, so the compiler
// does not notice two of them swapped.
UserInfoData::UserInfoData(int goldNum, int curLevel, int roleID, int bossID, int unlockLevelIndex, bool musicValue,
                           bool soundValue, bool weathValue, bool hotPixelValue)
    : goldNum(goldNum),
      curLevel(curLevel),
      roleID(roleID),
      bossID(bossID),
      musicValue(musicValue),
      soundValue(soundValue),
      weathValue(weathValue),
      hotPixelValue(hotPixelValue),
      unlockLevelIndex(unlockLevelIndex) {}

const RecordLayout<UserInfoData>& UserInfoData::Layout() {
  // Built once, on the first call, and shared by reference from then on. A new field needs an
  // entry here at the position it has in the class.
  static const RecordLayout<UserInfoData> layout{"Orvane.UserInfoData",
                                                 GameLibrary::kDisplayName,
                                                 {
                                                     {"goldNum", &UserInfoData::goldNum},
                                                     {"curLevel", &UserInfoData::curLevel},
                                                     {"roleID", &UserInfoData::roleID},
                                                     {"bossID", &UserInfoData::bossID},
                                                     {"musicValue", &UserInfoData::musicValue},
                                                     {"soundValue", &UserInfoData::soundValue},
                                                     {"weathValue", &UserInfoData::weathValue},
                                                     {"hotPixelValue", &UserInfoData::hotPixelValue},
                                                     {"unlockLevelIndex", &UserInfoData::unlockLevelIndex},
                                                 }};
  return layout;
}

}  // namespace Orvane
