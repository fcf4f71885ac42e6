#pragma once
// AndroidSDK: the platform services of a game that runs inside a Java host. Every operation is
// one call of the host's bridge object (HostBridge), made on first use and kept for the life of
// the component; the host replies later through the inbox.
//
// Failures never reach the caller: without a bridge object every call logs the warning
// kNoBridgeWarning and sends nothing (a failed creation is tried again on the next call); a
// call that fails inside the host is logged as a warning and the game goes on.
#include <memory>
#include <string>
#include <string_view>

#include "orvane/sdk/base_sdk.h"
#include "orvane/sdk/host_bridge.h"

namespace Orvane {

class AndroidSDK : public BaseSDK {
 public:
  static constexpr std::string_view kNoBridgeWarning = "com.hostra.player.HostraToAndroid is not found!!";
  static constexpr std::string_view kStorePagePrefix = "market://details?id=";

  /// Makes the bridge object with the World's HostSetup::javaBridge.
  AndroidSDK() = default;
  /// Makes the bridge object with `factory` instead (tests, a host of one's own).
  explicit AndroidSDK(HostBridgeFactory factory) : factory_(std::move(factory)) {}

  /// The bridge object, made on first use; nullptr when it cannot be made.
  HostBridge* Ajo();
  /// CallSDKFunc(funcName) on the bridge object.
  void JavaCall(const std::string& funcName);

  void RewardedAdsLoadEvent() override { JavaCall("RewardedAdsLoad"); }
  void ShowRewardedAdEvent() override { JavaCall("ShowRewarded"); }
  void InterstitialAdLoadEvent() override { JavaCall("InterstitialAdLoad"); }
  void ShowInterstitialAdEvent() override { JavaCall("showInterstitialAd"); }
  void BannerAdInitEvent() override { JavaCall("BannerAdsInit"); }
  void AddBannerAdEvent() override { JavaCall("AddBannerAd"); }
  void ShowBannerAdEvent() override { JavaCall("ShowBannerAd"); }
  void HideBannerAdEvent() override { JavaCall("HideBannerAd"); }
  void CreateBannerAdEvent() override { JavaCall("CreateBannerAd"); }
  void DestroyBannerAdEvent() override { JavaCall("DestroyBannerAd"); }
  void IsBannerShowEvent() override { JavaCall("AppearBannerAd"); }
  /// Opens "market://details?id=" + appid (appid unchanged) in the running activity.
  void OpenAPPinMarket(const std::string& appid) override;
  void StartVibrator(int index, const std::optional<std::vector<std::int64_t>>& pattern) override;
  void AddFirebaseEventByHostra(const std::string& eventName, const std::string& eventKey,
                                const std::string& eventValue) override;

 private:
  /// Runs `call` on the bridge object, with the failure handling above; `what` names the call
  /// in log lines.
  template <class F>
  void CallHost(std::string_view what, F&& call);

  HostBridgeFactory factory_;
  std::unique_ptr<HostBridge> _ajo;
};

}  // namespace Orvane
