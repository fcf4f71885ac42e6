/*
 * Plays the part of a phone's host inside the game: a rewarded advertisement is an end time on the
 * game clock, the banner is a flag, and several other requests are just a log line.
 * ShowRewardedAdEvent sets adEnd_, and OnUpdate or SkipAd ends the advertisement through EndAd,
 * which chooses the reply from the World's HostSetup. Replies travel through the World's inbox to
 * SDKManager rather than by a direct call. Analytics events go to a file until the first failure,
 * then to a bounded list in memory.
 */
#include "orvane/sdk/simulated_host_sdk.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/platform/files.h"
#include "engine/scene/world.h"
#include "orvane/sdk/android_sdk.h"
#include "orvane/sdk/host_reply.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/sdk/sdk_manager.h"

namespace Orvane {
namespace {

constexpr double kDueEpsilon = 1e-6;  // float frame times summed over many frames

void Note(std::string_view what) { engine::LogInfo("Simulated host: " + std::string(what)); }

std::string Seconds(float s) {
  char buf[32];
  // %g drops trailing zeros: 3.0 is logged as "3", 2.5 as "2.5".
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
  return buf;
}

}  // namespace

void SimulatedHostSDK::Reply(std::string text) {
  // With repliesRecorded set this host posts nothing itself, neither advertisement nor banner
  // replies.
  if (const HostSetup* setup = world().FindSystem<HostSetup>(); setup && setup->repliesRecorded) return;
  // "FormAndroid" must stay equal to the method name registered for SDKManager.
  world().inbox().Post({std::string(SDKManager::kObjectName), "FormAndroid", std::move(text)});
}

std::optional<float> SimulatedHostSDK::AdSecondsLeft() const {
  if (!adEnd_) return std::nullopt;
  // The clock can pass the end before OnUpdate has run; the clamp then gives 0, meaning still
  // playing but due, while nullopt means none plays.
  return static_cast<float>(std::max(0.0, *adEnd_ - world().time().time));
}

void SimulatedHostSDK::OnUpdate() {
  // With an end at 3.0, a clock summed to 2.9999995 is already due; without the tolerance the
  // advertisement would last one frame more.
  if (adEnd_ && *adEnd_ <= world().time().time + kDueEpsilon) EndAd(true);
}

void SimulatedHostSDK::SkipAd() {
  if (adEnd_) EndAd(false);
}

void SimulatedHostSDK::EndAd(bool watched) {
  // Cleared ahead of the outcome, so the advertisement is over on every path, also when no reply
  // follows.
  adEnd_.reset();
  const HostSetup* setup = world().FindSystem<HostSetup>();
  // A World without a HostSetup grants the reward for a watched advertisement.
  const AdOutcome outcome = setup ? setup->adOutcome : AdOutcome::Success;
  if (outcome == AdOutcome::Never) {
    Note(watched ? "rewarded advertisement ended; no reply (outcome never)"
                 : "rewarded advertisement skipped; no reply (outcome never)");
    // The callback in SDKManager stays pending, so AwaitsReply remains true.
    return;
  }
  // A skipped advertisement is answered "_0" even when the outcome is Success.
  const bool ok = watched && outcome == AdOutcome::Success;
  Note(std::string(watched ? "rewarded advertisement ended" : "rewarded advertisement skipped") +
       (ok ? "; reward granted" : "; no reward"));
  Reply(std::string(kShowRewardedAdReply) + (ok ? "_1" : "_0"));
}

void SimulatedHostSDK::RewardedAdsLoadEvent() { Note("rewarded advertisement loaded"); }

void SimulatedHostSDK::ShowRewardedAdEvent() {
  // The end time is not moved: a request made 1 s into a 3 s advertisement is answered 2 s later.
  if (adEnd_) {
    Note("rewarded advertisement already playing; the request joins it");
    return;
  }
  Note("rewarded advertisement playing for " + Seconds(adSeconds_) + " s");
  // With adSeconds_ at 0 the end is now, yet the reply still waits for the next OnUpdate.
  adEnd_ = world().time().time + adSeconds_;
}

void SimulatedHostSDK::InterstitialAdLoadEvent() { Note("interstitial advertisement loaded"); }
void SimulatedHostSDK::ShowInterstitialAdEvent() { Note("interstitial advertisement shown"); }
void SimulatedHostSDK::BannerAdInitEvent() { Note("banner initialised"); }
void SimulatedHostSDK::AddBannerAdEvent() { Note("banner added"); }
void SimulatedHostSDK::CreateBannerAdEvent() { Note("banner created"); }

void SimulatedHostSDK::ShowBannerAdEvent() {
  // Shown whether or not a banner was added or created before; those calls leave the flag alone.
  bannerShown_ = true;
  Note("banner shown");
}

void SimulatedHostSDK::HideBannerAdEvent() {
  bannerShown_ = false;
  Note("banner hidden");
}

void SimulatedHostSDK::DestroyBannerAdEvent() {
  bannerShown_ = false;
  Note("banner destroyed");
}

void SimulatedHostSDK::IsBannerShowEvent() { Reply(std::string(kIsBannerShowReply) + (bannerShown_ ? "_1" : "_0")); }

void SimulatedHostSDK::OpenAPPinMarket(const std::string& appid) {
  Note("store page " + std::string(AndroidSDK::kStorePagePrefix) + appid);
}

void SimulatedHostSDK::StartVibrator(int index, const std::optional<std::vector<std::int64_t>>& pattern) {
  std::string text = "vibrate index " + std::to_string(index) + ", pattern [";
  // Only a missing pattern takes the default; an empty one is logged as "[]".
  const std::vector<std::int64_t>& p = pattern ? *pattern : kDefaultVibratorPattern;
  for (std::size_t i = 0; i < p.size(); ++i) text += (i ? ", " : "") + std::to_string(p[i]);
  Note(text + "]");
}

std::filesystem::path SimulatedHostSDK::AnalyticsPath() const {
  return world().platform().persistentDataPath / kAnalyticsFile;
}

void SimulatedHostSDK::AddFirebaseEventByHostra(const std::string& eventName, const std::string& eventKey,
                                                const std::string& eventValue) {
  const nlohmann::json event = {
      {"event", eventName}, {"key", eventKey}, {"value", eventValue}, {"time", world().time().time}};
  // Replacement characters for bytes that are not UTF-8, so one odd name cannot stop the log.
  std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  Note("analytics " + line);
  // Once the file has failed it is not tried again, so it ends at the first lost event instead of
  // resuming with a gap.
  if (!analyticsInMemory_) {
    std::string error;
    // JSON escapes line breaks inside strings, so the added one is the only one and each event
    // stays on one line.
    if (AppendAnalytics(line + '\n', error)) {
      world().platform().DataWritten();
      return;
    }
    // Falls through to the list below, so the event that met the failure is kept as well.
    analyticsInMemory_ = true;
    engine::LogError("Simulated host: analytics event \"" + eventName + "\" not written: " + error +
                     "; this run keeps its analytics events in memory");
  }
  // Dropping the oldest before adding keeps the size at 1000 at most.
  if (analyticsKept_.size() == kMaxAnalyticsKept) analyticsKept_.pop_front();
  analyticsKept_.push_back(std::move(line));
}

bool SimulatedHostSDK::AppendAnalytics(const std::string& line, std::string& error) const {
  const std::filesystem::path path = AnalyticsPath();
  std::error_code ec;
  // The result in ec is not read: if the folder could not be made, opening the file fails and
  // fills error.
  std::filesystem::create_directories(path.parent_path(), ec);
  // Opened as the profile is: never blocking, never through a link, a regular file or nothing.
  engine::FileDescriptor file =
      engine::OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, engine::Links::Refuse, error);
  if (!file) return false;
  int code = engine::WriteAll(file.get(), {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
  // Closing can report a write error that the write itself did not, so its code counts too.
  if (code == 0) code = file.Close();
  if (code == 0) return true;
  error = "cannot write \"" + path.string() + "\": " + std::error_code(code, std::generic_category()).message();
  return false;
}

}  // namespace Orvane
