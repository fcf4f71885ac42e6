/*
 * Checks the lookup of an enum value's description through its member table, for a small local
 * enum with gaps and for the game's music names.
 */
#include "orvane/core/enum_utils.h"

#include <gtest/gtest.h>

#include "orvane/fx/music_name.h"

namespace Orvane {
namespace {

enum class Weather { Sun, Rain, Fog };
inline constexpr EnumMember<Weather> kWeatherMembers[] = {
    {Weather::Sun, "Sun", "clear sky"}, {Weather::Rain, "Rain", nullptr},  // no description
};  // Fog is left out: it has no named member here
// Only the argument's type matters: it selects this table among the overloads.
constexpr std::span<const EnumMember<Weather>> EnumMembers(Weather) { return kWeatherMembers; }

TEST(EnumUtils, GetDescription) {
  struct Case {
    Weather value;
    // When true, the member's name stands in for a missing description.
    bool nameInstend;
    std::optional<std::string> expected;
  };
  // Rain has no description, so it gives "Rain" or nothing depending on the flag. Fog and 42 have
  // no table entry and give nothing either way.
  const Case cases[] = {
      {Weather::Sun, false, "clear sky"}, {Weather::Sun, true, "clear sky"},
      {Weather::Rain, true, "Rain"},      {Weather::Rain, false, std::nullopt},
      {Weather::Fog, true, std::nullopt}, {static_cast<Weather>(42), true, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnumUtils::GetDescription(c.value, c.nameInstend), c.expected)
        << static_cast<int>(c.value) << " " << c.nameInstend;
}

TEST(EnumUtils, MusicNamesAreDescribedByTheirClips) {
  EXPECT_EQ(EnumUtils::GetDescription(MusicName::Main, false), "bgm_main");
  EXPECT_EQ(EnumUtils::GetDescription(MusicName::Game, false), "bgm_game");
}

}  // namespace
}  // namespace Orvane
