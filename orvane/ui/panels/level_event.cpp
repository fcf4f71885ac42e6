/*
 * Joins a prefix to the profile's current level, read at the moment of the call, and reports the
 * result.
 */
#include "orvane/ui/panels/level_event.h"

#include <string>

#include "orvane/data/user_manager.h"
#include "orvane/sdk/sdk_manager.h"

namespace Orvane {

void SendLevelEvent(std::string_view prefix) {
  const std::string text = std::string(prefix) + std::to_string(UserManager::Instance().CurLevel());
  SDKManager::Instance().AddFirebaseEvent(text, text, text);
}

}  // namespace Orvane
