#pragma once
// The player's profile: the only state that outlives the process. Fields in declaration order,
// which is also their order in the save file.
#include "orvane/core/saved_record.h"

namespace Orvane {

class UserInfoData {
 public:
  int goldNum = 0;
  int curLevel = 1;           // 1-based level the play field builds
  int roleID = 2001001;       // character template id
  int bossID = 4001001;       // boss template id
  bool musicValue = true;
  bool soundValue = true;
  bool weathValue = true;     // rain
  bool hotPixelValue = true;  // film grain and vignette
  int unlockLevelIndex = 1;   // highest unlocked level; 1 also means still on the first level

  /// A new profile.
  UserInfoData() = default;
  /// Every field; note the unlocked level comes fifth.
  UserInfoData(int goldNum, int curLevel, int roleID, int bossID, int unlockLevelIndex, bool musicValue,
               bool soundValue, bool weathValue, bool hotPixelValue);

  /// Save-file layout: "Orvane.UserInfoData" in the game library, the nine fields above.
  static const RecordLayout<UserInfoData>& Layout();

  friend bool operator==(const UserInfoData&, const UserInfoData&) = default;
};

}  // namespace Orvane
