#pragma once
// A reply of the host to the game, as text: a reply name, "_", a result ("ShowRewardedAd_1").
//
//   HostReply r = ParseHostReply("ShowRewardedAd_1");  // r.name == "ShowRewardedAd", r.isOK
//
// The text is split at every "_": the first part is the name, the second the result, which
// means yes exactly when it is "1"; further parts are ignored. A reply without a result part
// is a no. Any text is accepted (a plain function over untrusted input, safe to fuzz).
#include <string_view>

namespace Orvane {

struct HostReply {
  std::string_view name;  // views into the parsed text
  bool isOK = false;
};

inline constexpr std::string_view kShowRewardedAdReply = "ShowRewardedAd";
inline constexpr std::string_view kIsBannerShowReply = "IsBannerShow";

HostReply ParseHostReply(std::string_view tag);

}  // namespace Orvane
