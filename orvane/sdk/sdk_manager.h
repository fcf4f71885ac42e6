#pragma once
// SDKManager: the game's one door to the phone's services. It lives on the scene object
// "SDKManager" (made on demand) and forwards each request to the BaseSDK found there; the
// host's replies come back as inbox messages to "SDKManager" → FormAndroid, on the main thread.
//
//   SDKManager::Instance().ShowRewardedAd([](bool isOK) { ... });  // runs when the reply comes
//   SDKManager::Instance().AddFirebaseEvent("WinLevel_12", "WinLevel_12", "WinLevel_12");
//
// Every operation acts on the shared instance, whichever instance it is called on. Without an
// implementation each forwarding call is a logged no-op, and no callback is ever told success.
// A pending callback is used at most once; a new request of its kind replaces it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/object.h"

namespace Orvane {

class BaseSDK;

class SDKManager : public engine::Component {
 public:
  using _RewardedCallback = std::function<void(bool isOK)>;
  using _GetBannerShowCallback = std::function<void(bool isOK)>;

  static constexpr std::string_view kObjectName = "SDKManager";

  /// The shared instance: on the active object "SDKManager" (made, and kept through scene
  /// loads, when there is none), made anew once its object is destroyed. Its implementation is
  /// the BaseSDK of that object (with a Java host: an AndroidSDK, added when missing). Kept in
  /// the World's slot as the managers are (orvane/core/singleton.h: SharedComponent); with no
  /// World alive it throws the same std::logic_error as they do.
  static SDKManager& Instance();
  /// The implementation requests go to; nullptr when there is none.
  BaseSDK* baseSdk() const;
  /// Whether the shared instance of `world` waits for a host reply: a rewarded advertisement's
  /// or a banner query's callback is pending. Makes no instance.
  static bool AwaitsReply(engine::World& world);

  void RewardedAdsLoad();
  /// Keeps `showRewardedCallback` as the pending one, then asks for the advertisement. The
  /// callback runs later, once, with the outcome of the "ShowRewardedAd" reply.
  void ShowRewardedAd(_RewardedCallback showRewardedCallback);
  /// Hands `isSucceed` to the pending rewarded callback, if any, and clears it.
  void CallBackRewarded(bool isSucceed);
  void InterstitialAdLoad();
  void ShowInterstitialAd();
  void BannerAdInit();
  void AddBannerAd();
  void ShowBannerAd();
  void HideBannerAd();
  void CreateBannerAd();
  void DestroyBannerAd();
  /// Keeps `callback` as the pending one, then asks whether the banner shows.
  void IsBannerShow(_GetBannerShowCallback callback);
  /// Hands `isShow` to the pending banner callback, if any; clears it in any case.
  void CallBackIsBannerShow(bool isShow);
  void AddFirebaseEvent(const std::string& eventName, const std::string& eventKey, const std::string& eventValue);
  /// A message from the host (see host_reply.h): "ShowRewardedAd_1", "IsBannerShow_0", ...
  /// Other reply names are ignored.
  void FormAndroid(std::string tag);
  void OpenAPPinMarket(const std::string& appid);
  /// Vibrates with the default pattern (0, 150).
  void StartVibrator(int index);
  /// Vibrates with `pattern`: milliseconds off, on, off, on, ...
  void StartVibrator(int index, std::vector<std::int64_t> pattern);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  /// The shared instance's implementation, or nullptr after logging that `operation` is ignored.
  /// Every call is noted as a "host-call" for the tools that listen (NotableEvents), with its
  /// `argument` when there is one.
  BaseSDK* Target(std::string_view operation, std::string_view argument = {});

  engine::Ref<BaseSDK> baseSdk_;
  _RewardedCallback _ReCallback;
  _GetBannerShowCallback _gBannerShowCallback;
};

}  // namespace Orvane
