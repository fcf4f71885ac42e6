#pragma once
// BaseSDK: what the game asks of the phone's services (advertisements, analytics, vibration,
// the store page). SDKManager forwards every request to one BaseSDK on its scene object;
// AndroidSDK talks to the Java host, SimulatedHostSDK stands in for it on a desktop.
//
// Answers come later, as host replies ("ShowRewardedAd_1") through the World's inbox to
// "SDKManager" → FormAndroid; no operation here answers directly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/object.h"

namespace Orvane {

/// The vibration pattern used when a request gives none: wait 0 ms, vibrate 150 ms.
inline const std::vector<std::int64_t> kDefaultVibratorPattern = {0, 150};

class BaseSDK : public engine::Component {
 public:
  virtual void RewardedAdsLoadEvent() = 0;
  virtual void ShowRewardedAdEvent() = 0;
  virtual void InterstitialAdLoadEvent() = 0;
  virtual void ShowInterstitialAdEvent() = 0;
  virtual void BannerAdInitEvent() = 0;
  virtual void AddBannerAdEvent() = 0;
  virtual void ShowBannerAdEvent() = 0;
  virtual void HideBannerAdEvent() = 0;
  virtual void CreateBannerAdEvent() = 0;
  virtual void DestroyBannerAdEvent() = 0;
  /// Asks whether the banner shows; the answer is an "IsBannerShow" reply.
  virtual void IsBannerShowEvent() = 0;
  virtual void OpenAPPinMarket(const std::string& appid) = 0;
  /// No pattern: kDefaultVibratorPattern.
  virtual void StartVibrator(int index, const std::optional<std::vector<std::int64_t>>& pattern) = 0;
  virtual void AddFirebaseEventByHostra(const std::string& eventName, const std::string& eventKey,
                                        const std::string& eventValue) = 0;
};

}  // namespace Orvane
