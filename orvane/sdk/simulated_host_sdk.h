#pragma once
// SimulatedHostSDK: a host of the game's own for machines without a Java host, authored on the
// "SDKManager" object. It answers the way a phone's host does, through the World's inbox:
//
// - a rewarded advertisement "plays" for `adSeconds` of game time, then the outcome of the
//   World's HostSetup is replied ("ShowRewardedAd_1", "ShowRewardedAd_0", or nothing); while it
//   plays, AdSecondsLeft() tells a front end what to draw (a count-down) and SkipAd() ends it
//   as a failure (its skip button). A front end finds it as the BaseSDK of the "SDKManager"
//   object: `dynamic_cast<SimulatedHostSDK*>(SDKManager::Instance().baseSdk())`;
// - analytics events are appended as JSON lines to kAnalyticsFile in the data folder, opened as
//   the profile is (never blocking, never through a link, a regular file or nothing), and logged
//   as information lines ("Simulated host: analytics {...}"); when the file cannot be written,
//   one error line says why and the run keeps its events in memory;
// - vibration, store-page, interstitial and banner requests are logged; the banner's shown
//   state is kept, and the answer to "is the banner showing" is an "IsBannerShow" reply.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/sdk/base_sdk.h"

namespace Orvane {

class SimulatedHostSDK : public BaseSDK {
 public:
  static constexpr std::string_view kAnalyticsFile = "analytics.jsonl";
  static constexpr float kDefaultAdSeconds = 3.0f;
  /// Analytics events kept in memory once the file cannot be written: the latest ones.
  static constexpr std::size_t kMaxAnalyticsKept = 1000;

  /// Authored "adSeconds": how long a rewarded advertisement plays, in game seconds (>= 0).
  float adSeconds() const { return adSeconds_; }
  void SetAdSeconds(float seconds) { adSeconds_ = seconds > 0 ? seconds : 0; }

  /// Game seconds left of the advertisement playing now; nothing when none plays.
  std::optional<float> AdSecondsLeft() const;
  /// The player closes the playing advertisement before its end: replied as a failure (nothing
  /// with the outcome Never). Does nothing when no advertisement plays.
  void SkipAd();
  /// The file analytics events go to: kAnalyticsFile in the World's persistent data folder.
  std::filesystem::path AnalyticsPath() const;
  /// The latest events (JSON lines, as the file would hold them) since the file could not be
  /// written; empty while it can.
  const std::deque<std::string>& AnalyticsInMemory() const { return analyticsKept_; }

  void RewardedAdsLoadEvent() override;
  /// Starts an advertisement; a request while one plays joins it (one reply answers both).
  void ShowRewardedAdEvent() override;
  void InterstitialAdLoadEvent() override;
  void ShowInterstitialAdEvent() override;
  void BannerAdInitEvent() override;
  void AddBannerAdEvent() override;
  void ShowBannerAdEvent() override;
  void HideBannerAdEvent() override;
  void CreateBannerAdEvent() override;
  void DestroyBannerAdEvent() override;
  void IsBannerShowEvent() override;
  void OpenAPPinMarket(const std::string& appid) override;
  void StartVibrator(int index, const std::optional<std::vector<std::int64_t>>& pattern) override;
  void AddFirebaseEventByHostra(const std::string& eventName, const std::string& eventKey,
                                const std::string& eventValue) override;

 protected:
  void OnUpdate() override;

 private:
  /// Ends the playing advertisement; `watched` false when it was skipped.
  void EndAd(bool watched);
  void Reply(std::string text);
  /// Appends `line` to the analytics file; false and `error` set when it cannot.
  bool AppendAnalytics(const std::string& line, std::string& error) const;

  float adSeconds_ = kDefaultAdSeconds;
  std::optional<double> adEnd_;  // game time at which the playing advertisement ends
  bool bannerShown_ = false;
  bool analyticsInMemory_ = false;  // the file failed once: events stay in memory from then on
  std::deque<std::string> analyticsKept_;
};

}  // namespace Orvane
