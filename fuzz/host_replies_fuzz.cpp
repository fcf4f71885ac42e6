// Host replies on any text: the text reaches "SDKManager" through the engine's inbox, as every
// host reply does, while a rewarded advertisement and a banner query wait for their answers.
// Each waiting callback runs at most once, with the answer the parser gives, and the parser's
// name is the text up to its first "_".
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/register.h"
#include "orvane/sdk/host_reply.h"
#include "orvane/sdk/sdk_manager.h"

namespace {

struct Fixture {
  Fixture() {
    engine::SetLogEcho(false);
    world = std::make_unique<engine::World>(engine::WorldOptions{});
    Orvane::RegisterTypes(world->types());
  }
  std::unique_ptr<engine::World> world;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  engine::World& world = *fixture.world;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const Orvane::HostReply reply = Orvane::ParseHostReply(text);
  if (std::string_view(text).substr(0, text.find('_')) != reply.name) std::abort();

  Orvane::SDKManager& sdk = Orvane::SDKManager::Instance();
  int rewarded = 0, banner = 0;
  bool rewardedOK = false, bannerOK = false;
  sdk.ShowRewardedAd([&](bool ok) { ++rewarded, rewardedOK = ok; });
  sdk.IsBannerShow([&](bool ok) { ++banner, bannerOK = ok; });
  world.inbox().Post({std::string(Orvane::SDKManager::kObjectName), "FormAndroid", text});
  world.Frame(1.0f / 60.0f);

  if (rewarded > 1 || banner > 1) std::abort();
  if (rewarded == 1 && (reply.name != Orvane::kShowRewardedAdReply || rewardedOK != reply.isOK)) std::abort();
  if (banner == 1 && (reply.name != Orvane::kIsBannerShowReply || bannerOK != reply.isOK)) std::abort();
  // Nothing may stay waiting on callbacks that capture this call's locals.
  sdk.CallBackRewarded(false);
  sdk.CallBackIsBannerShow(false);
  return 0;
}
