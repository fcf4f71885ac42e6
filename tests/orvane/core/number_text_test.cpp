#include "orvane/core/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FloatToString, PlainDecimalLikeTheAuthoringToolWritesIt) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.5f, "0.5"},
      {1.0f, "1"},
      {1.25f, "1.25"},
      {2.0f, "2"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {1.1f, "1.1"},
      {-3.75f, "-3.75"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {100.0f, "100"},
      {1000000.0f, "1000000"},
      {12345678.0f, "12345678"},
      {10000000.0f, "1E+07"},
      {1.5e20f, "1.5E+20"},
      {0.0001f, "0.0001"},
      {0.00015f, "0.00015"},
      {0.00001f, "1E-05"},
      {-1.5e-5f, "-1.5E-05"},
      {3.4028235e38f, "3.4028235E+38"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(Orvane::FloatToString(c.value), c.text) << c.text;
}

}  // namespace
