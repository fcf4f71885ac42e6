/*
 * Compares text conversions with tables of inputs and exact expected results: floats to decimal or
 * exponent text, typed text to an optional 32-bit integer, and integers to zero-padded digits. The
 * three tests share no state and can run in any order.
 */
#include "orvane/core/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Size alone does not pick the form: 12345678 stays plain while the smaller 10000000 becomes
// 1E+07. Small values change form between 0.0001 and 0.00001, and negative zero keeps its sign.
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

// Blanks around the number and a single leading sign are accepted. A value outside the 32-bit
// range gives nullopt instead of wrapping, so 2147483647 parses and 2147483648 does not.
TEST(ParseInt32, WholeNumbersAsTypedAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"7", 7},
      {"00007", 7},
      {"-3", -3},
      {"+12", 12},
      {"  42\t", 42},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1 2", std::nullopt},
      {"\xd9\xa3", std::nullopt},  // a digit of another script
  };
  for (const Case& c : cases) EXPECT_EQ(Orvane::ParseInt32(c.text), c.value) << '"' << c.text << '"';
}

// The width counts digits without the sign: -3 at width 5 takes six characters. The minimum int
// has no positive int counterpart, so negating it within int would overflow.
TEST(PaddedInt, AtLeastTheDigitsAskedForAndNeverCut) {
  EXPECT_EQ(Orvane::PaddedInt(7, 5), "00007");
  EXPECT_EQ(Orvane::PaddedInt(0, 5), "00000");
  EXPECT_EQ(Orvane::PaddedInt(12345, 5), "12345");
  EXPECT_EQ(Orvane::PaddedInt(123456, 5), "123456");
  EXPECT_EQ(Orvane::PaddedInt(-3, 5), "-00003");
  EXPECT_EQ(Orvane::PaddedInt(std::numeric_limits<int>::min(), 5), "-2147483648");
}

}  // namespace
