/*
 * Carries the game's requests for advertisements, banners, analytics, store pages and vibration to
 * one BaseSDK on a shared scene object, and carries the host's answers back to the callbacks
 * waiting there. A request passes through Target, which notes it for listening tools and returns
 * the implementation of the moment, or nullptr. ShowRewardedAd and IsBannerShow first store their
 * callback on the shared instance; the answer arrives later as text in FormAndroid, which picks
 * the CallBack method that takes the callback out and runs it.
 */
#include "orvane/sdk/sdk_manager.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/notable_events.h"
#include "orvane/core/singleton.h"
#include "orvane/sdk/android_sdk.h"
#include "orvane/sdk/base_sdk.h"
#include "orvane/sdk/host_reply.h"
#include "orvane/sdk/host_setup.h"

namespace Orvane {
namespace {

/// The implementation on `o`: with a Java host its AndroidSDK (added when missing), otherwise
/// whichever BaseSDK it carries.
BaseSDK* FindImplementation(engine::SceneObject& o) {
  // Without a HostSetup the World counts as having no Java host.
  const HostSetup* setup = o.world().FindSystem<HostSetup>();
  if (setup && setup->javaBridge) {
    // With a Java host, any other BaseSDK authored on the object is passed over.
    if (auto* android = o.GetComponent<AndroidSDK>()) return android;
    return &o.AddComponent<AndroidSDK>();
  }
  return o.GetComponent<BaseSDK>();
}

}  // namespace

// The implementation is looked for again at each call while none is held or the held one is being
// destroyed, so a BaseSDK added to the object later is picked up without further setup.
SDKManager& SDKManager::Instance() {
  SDKManager* shared =
      &SharedComponent<SDKManager>::Get(SharedComponent<SDKManager>::World(), [](engine::World& world) -> SDKManager& {
        // An object already marked for destruction does not count, or the component would be
        // placed on one about to vanish.
        engine::SceneObject* o =
            world.FindIf([](const engine::SceneObject& s) { return s.name() == kObjectName && !s.destroyPending(); });
        if (!o) {
          o = &world.CreateObject(std::string(kObjectName));
          // Only an object made here is kept at this point; one found by name gets the same from
          // OnStart.
          world.SurviveSceneLoad(*o);
        }
    // A new component reads Instance from its OnCreate and finds itself there.
        if (SDKManager* placed = o->GetComponent<SDKManager>()) return *placed;
        return o->AddComponent<SDKManager>();
      });
  BaseSDK* impl = shared->baseSdk_.get();
  if (!impl || impl->destroyPending()) {
    impl = FindImplementation(shared->object());
    shared->baseSdk_ = impl ? impl->refAs<BaseSDK>() : engine::Ref<BaseSDK>();
  }
  return *shared;
}

// Does not search: it reports what the last Instance() call found, which is why Target goes
// through Instance() first.
BaseSDK* SDKManager::baseSdk() const {
  BaseSDK* impl = baseSdk_.get();
  return impl && !impl->destroyPending() ? impl : nullptr;
}

bool SDKManager::AwaitsReply(engine::World& world) {
  const SDKManager* shared = SharedComponent<SDKManager>::Existing(&world);
  // An empty std::function tests false, so a request made with an empty callback does not count as
  // waiting.
  return shared && (shared->_ReCallback || shared->_gBannerShowCallback);
}

void SDKManager::OnCreate() { Instance(); }

// The object kept is that of the shared instance, which need not be this component's own.
void SDKManager::OnStart() { world().SurviveSceneLoad(Instance().object()); }

BaseSDK* SDKManager::Target(std::string_view operation, std::string_view argument) {
  // Noted before the implementation is looked up, so the tools also see calls that end up ignored.
  if (NotableEvents* notes = NotableEvents::Listening(world())) {
    NotableEvents::Fields fields{{"call", std::string(operation)}};
    if (!argument.empty()) fields.emplace_back("argument", std::string(argument));
    notes->Note("host-call", fields);
  }
  BaseSDK* impl = Instance().baseSdk();
  if (!impl) engine::LogWarning("SDKManager: no platform services here; " + std::string(operation) + " ignored");
  return impl;
}

void SDKManager::RewardedAdsLoad() {
  if (BaseSDK* s = Target("RewardedAdsLoad")) s->RewardedAdsLoadEvent();
}

void SDKManager::ShowRewardedAd(_RewardedCallback showRewardedCallback) {
  // Stored before the request goes out, so that no reply can arrive ahead of its callback.
  Instance()._ReCallback = std::move(showRewardedCallback);
  if (BaseSDK* s = Target("ShowRewardedAd")) s->ShowRewardedAdEvent();
}

void SDKManager::CallBackRewarded(bool isSucceed) {
  // Taken out before the call, so a request made from inside the callback stays pending.
  _RewardedCallback callback = std::exchange(Instance()._ReCallback, nullptr);
  if (callback) callback(isSucceed);
}

void SDKManager::InterstitialAdLoad() {
  if (BaseSDK* s = Target("InterstitialAdLoad")) s->InterstitialAdLoadEvent();
}

void SDKManager::ShowInterstitialAd() {
  if (BaseSDK* s = Target("ShowInterstitialAd")) s->ShowInterstitialAdEvent();
}

void SDKManager::BannerAdInit() {
  if (BaseSDK* s = Target("BannerAdInit")) s->BannerAdInitEvent();
}

void SDKManager::AddBannerAd() {
  if (BaseSDK* s = Target("AddBannerAd")) s->AddBannerAdEvent();
}

void SDKManager::ShowBannerAd() {
  if (BaseSDK* s = Target("ShowBannerAd")) s->ShowBannerAdEvent();
}

void SDKManager::HideBannerAd() {
  if (BaseSDK* s = Target("HideBannerAd")) s->HideBannerAdEvent();
}

void SDKManager::CreateBannerAd() {
  if (BaseSDK* s = Target("CreateBannerAd")) s->CreateBannerAdEvent();
}

void SDKManager::DestroyBannerAd() {
  if (BaseSDK* s = Target("DestroyBannerAd")) s->DestroyBannerAdEvent();
}

void SDKManager::IsBannerShow(_GetBannerShowCallback callback) {
  Instance()._gBannerShowCallback = std::move(callback);
  if (BaseSDK* s = Target("IsBannerShow")) s->IsBannerShowEvent();
}

void SDKManager::CallBackIsBannerShow(bool isShow) {
  // std::exchange leaves the slot empty for certain, which a plain move of a std::function does
  // not promise; AwaitsReply tests that slot, and a second reply finds nothing to call.
  _GetBannerShowCallback callback = std::exchange(Instance()._gBannerShowCallback, nullptr);
  if (callback) callback(isShow);
}

void SDKManager::AddFirebaseEvent(const std::string& eventName, const std::string& eventKey,
                                  const std::string& eventValue) {
  // The tools' note carries only the event name; the key and the value go to the implementation
  // alone.
  if (BaseSDK* s = Target("AddFirebaseEvent", eventName)) s->AddFirebaseEventByHostra(eventName, eventKey, eventValue);
}

// For "ShowRewardedAd_1" the name part selects CallBackRewarded and the 1 makes isOK true. It is
// reached by its registered name, so a rename must also change RegisterSdkTypes and whatever posts
// to it.
void SDKManager::FormAndroid(std::string tag) {
  const HostReply reply = ParseHostReply(tag);
  if (reply.name == kShowRewardedAdReply)
    CallBackRewarded(reply.isOK);
  else if (reply.name == kIsBannerShowReply)
    CallBackIsBannerShow(reply.isOK);
}

void SDKManager::OpenAPPinMarket(const std::string& appid) {
  if (BaseSDK* s = Target("OpenAPPinMarket", appid)) s->OpenAPPinMarket(appid);
}

void SDKManager::StartVibrator(int index) {
  // std::nullopt leaves the choice of pattern to the implementation; an empty vector would count
  // as a pattern of its own.
  if (BaseSDK* s = Target("StartVibrator")) s->StartVibrator(index, std::nullopt);
}

void SDKManager::StartVibrator(int index, std::vector<std::int64_t> pattern) {
  std::string text;
  // Text for the tools' note only: {0, 150} becomes "0,150", and an empty pattern gives empty
  // text, so no argument is noted. It is built before the pattern is moved away below.
  for (std::int64_t ms : pattern) text += (text.empty() ? "" : ",") + std::to_string(ms);
  if (BaseSDK* s = Target("StartVibrator", text)) s->StartVibrator(index, std::move(pattern));
}

}  // namespace Orvane
