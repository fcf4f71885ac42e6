#pragma once
// Test doubles of the platform services: a BaseSDK and a host bridge that write every call they
// get into a journal, and a World with the game's types over throw-away asset and data folders.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "orvane/register.h"
#include "orvane/sdk/base_sdk.h"
#include "orvane/sdk/host_bridge.h"
#include "tests/support/temp_assets.h"

namespace Orvane::SdkTest {

constexpr float kFrame = 1.0f / 60.0f;
using Journal = std::vector<std::string>;

inline std::string PatternText(std::span<const std::int64_t> p) {
  std::string s;
  for (std::size_t i = 0; i < p.size(); ++i) s += (i ? "," : "") + std::to_string(p[i]);
  return s;
}

/// A BaseSDK that notes each operation as "Name(arguments)".
class RecordingSDK : public BaseSDK {
 public:
  Journal calls;

  void RewardedAdsLoadEvent() override { calls.push_back("RewardedAdsLoadEvent()"); }
  void ShowRewardedAdEvent() override { calls.push_back("ShowRewardedAdEvent()"); }
  void InterstitialAdLoadEvent() override { calls.push_back("InterstitialAdLoadEvent()"); }
  void ShowInterstitialAdEvent() override { calls.push_back("ShowInterstitialAdEvent()"); }
  void BannerAdInitEvent() override { calls.push_back("BannerAdInitEvent()"); }
  void AddBannerAdEvent() override { calls.push_back("AddBannerAdEvent()"); }
  void ShowBannerAdEvent() override { calls.push_back("ShowBannerAdEvent()"); }
  void HideBannerAdEvent() override { calls.push_back("HideBannerAdEvent()"); }
  void CreateBannerAdEvent() override { calls.push_back("CreateBannerAdEvent()"); }
  void DestroyBannerAdEvent() override { calls.push_back("DestroyBannerAdEvent()"); }
  void IsBannerShowEvent() override { calls.push_back("IsBannerShowEvent()"); }
  void OpenAPPinMarket(const std::string& appid) override { calls.push_back("OpenAPPinMarket(" + appid + ")"); }
  void StartVibrator(int index, const std::optional<std::vector<std::int64_t>>& pattern) override {
    calls.push_back("StartVibrator(" + std::to_string(index) + "," + (pattern ? PatternText(*pattern) : "none") + ")");
  }
  void AddFirebaseEventByHostra(const std::string& n, const std::string& k, const std::string& v) override {
    calls.push_back("AddFirebaseEventByHostra(" + n + "," + k + "," + v + ")");
  }
};

/// A host bridge that notes each call as "Method(arguments)" in a journal it shares with the
/// test, and throws HostBridgeError from every call while `failing` is set.
class RecordingBridge : public HostBridge {
 public:
  struct Shared {
    Journal calls;
    bool failing = false;
    int made = 0;  // bridge objects made by the factory
  };
  explicit RecordingBridge(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  void CallSDKFunc(const std::string& funcName) override { Note("CallSDKFunc(" + funcName + ")"); }
  std::string AddFirebaseEvent(const std::string& n, const std::string& k, const std::string& v) override {
    Note("AddFirebaseEvent(" + n + "," + k + "," + v + ")");
    return "ignored";
  }
  void StartVibrator(std::span<const std::int64_t> pattern, int index) override {
    Note("StartVibrator([" + PatternText(pattern) + "]," + std::to_string(index) + ")");
  }
  void StartViewActivity(const std::string& uri) override { Note("StartViewActivity(" + uri + ")"); }

  /// A factory making bridges over `shared`.
  static HostBridgeFactory Factory(std::shared_ptr<Shared> shared) {
    return [shared] {
      ++shared->made;
      return std::make_unique<RecordingBridge>(shared);
    };
  }

 private:
  void Note(std::string call) {
    if (shared_->failing) throw HostBridgeError("java.lang.IllegalStateException: no ad provider");
    shared_->calls.push_back(std::move(call));
  }
  std::shared_ptr<Shared> shared_;
};

/// A World with the game's types over throw-away folders.
class SdkWorld {
 public:
  SdkWorld() : world({.assetRoots = {assets.root()}, .dataDir = data.root()}) { RegisterTypes(world.types()); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  /// Loads a scene of the given roots (JSON text of the "roots" list), a new file each time.
  bool LoadRoots(const std::string& roots) {
    const std::string name = "Scenes/Test" + std::to_string(scenes++);
    assets.Write(name + ".scene", R"({"roots": )" + roots + "}");
    return world.LoadScene(name);
  }

  testsupport::TempAssets assets;
  testsupport::TempAssets data;
  engine::World world;
  int scenes = 0;
};

}  // namespace Orvane::SdkTest
