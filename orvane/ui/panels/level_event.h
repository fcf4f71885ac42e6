#pragma once
// The analytics events of a level: the prefix and the current level, sent as the event's name,
// key and value alike.
//
//   SendLevelEvent("WinLevel_");  // level 12: AddFirebaseEvent("WinLevel_12", "WinLevel_12", "WinLevel_12")
#include <string_view>

namespace Orvane {

void SendLevelEvent(std::string_view prefix);

}  // namespace Orvane
