#include "orvane/sdk/host_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace Orvane {
namespace {

TEST(HostReply, NameAndResultTable) {
  struct Case {
    std::string text;
    std::string name;
    bool isOK;
  };
  const Case cases[] = {
      {"ShowRewardedAd_1", "ShowRewardedAd", true},
      {"ShowRewardedAd_0", "ShowRewardedAd", false},
      {"IsBannerShow_1", "IsBannerShow", true},
      {"IsBannerShow_2", "IsBannerShow", false},
      {"IsBannerShow_11", "IsBannerShow", false},  // "1" exactly
      {"ShowRewardedAd_1_extra", "ShowRewardedAd", true},  // only the first two parts count
      {"ShowRewardedAd_0_1", "ShowRewardedAd", false},
      {"ShowRewardedAd__1", "ShowRewardedAd", false},  // the second part is empty
      {"ShowRewardedAd_", "ShowRewardedAd", false},
      {"ShowRewardedAd", "ShowRewardedAd", false},  // no result part: no
      {"ShowRewardedAd_ 1", "ShowRewardedAd", false},
      {"showrewardedad_1", "showrewardedad", true},  // names are compared by the caller, as sent
      {"_1", "", true},
      {"", "", false},
      {"Unknown_1", "Unknown", true},
      {std::string("Show\0Rewarded_1", 15), std::string("Show\0Rewarded", 13), true},
  };
  for (const Case& c : cases) {
    const HostReply r = ParseHostReply(c.text);
    EXPECT_EQ(r.name, c.name) << c.text;
    EXPECT_EQ(r.isOK, c.isOK) << c.text;
  }
}

}  // namespace
}  // namespace Orvane
