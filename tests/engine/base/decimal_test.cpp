// Decimal text of floating-point numbers, the same with every standard library: the shortest
// digits that read back, in the standard's plain and scientific forms; and the strict reader.
#include "engine/base/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

float FromBits(std::uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

TEST(Decimal, FloatsAreWrittenInTheShortestDigitsThatReadBack) {
  struct Case {
    float value;
    const char* plain;
    const char* scientific;
  };
  const Case cases[] = {
      {0.1f, "0.1", "1e-01"},
      {0.001f, "0.001", "1e-03"},  // fixed wins the tie of lengths
      {0.0001f, "1e-04", "1e-04"},
      {1.5e-5f, "1.5e-05", "1.5e-05"},
      {123.456f, "123.456", "1.23456e+02"},
      {-2.5f, "-2.5", "-2.5e+00"},
      {100000.0f, "1e+05", "1e+05"},
      {1234567.0f, "1234567", "1.234567e+06"},
      {16777216.0f, "16777216", "1.6777216e+07"},
      // Whole digits beyond the shortest ones are the float's own: 33565872, not 33565870.
      {33565872.0f, "33565872", "3.356587e+07"},
      {1e20f, "1e+20", "1e+20"},
      {std::numeric_limits<float>::max(), "3.4028235e+38", "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45", "1e-45"},
      {0.0f, "0", "0e+00"},
      {-0.0f, "-0", "-0e+00"},
      {std::numeric_limits<float>::infinity(), "inf", "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf", "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan", "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ShortestText(c.value), c.plain) << c.plain;
    EXPECT_EQ(engine::ShortestScientific(c.value), c.scientific) << c.plain;
  }
}

// Floats from all over the range (every exponent, both signs): each text reads back as the same
// float, and where the standard library has floating-point to_chars, it is that text.
TEST(Decimal, SpreadFloatsReadBackAndMatchTheStandardLibrary) {
  int checked = 0;
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 65521) {
    const float v = FromBits(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(v)) continue;
    const std::string plain = engine::ShortestText(v), scientific = engine::ShortestScientific(v);
    ASSERT_EQ(std::strtof(plain.c_str(), nullptr), v) << plain;
    ASSERT_EQ(std::strtof(scientific.c_str(), nullptr), v) << scientific;
#if defined(__cpp_lib_to_chars)
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(plain, std::string(buf, r.ptr)) << bits;
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    ASSERT_EQ(scientific, std::string(buf, r.ptr)) << bits;
#endif
    ++checked;
  }
  EXPECT_GT(checked, 60000);
}

TEST(Decimal, OnlyAWholeFiniteDecimalNumberIsRead) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1", 1.0},
      {"-0.25", -0.25},
      {".5", 0.5},
      {"3.", 3.0},
      {"1e-3", 0.001},
      {"2.5E+2", 250.0},
      {"007", 7.0},
      {"1e-310", 1e-310},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1,5", std::nullopt},
      {"1e400", std::nullopt},
      {"1e-400", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ParseDecimal(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(engine::ParseDecimal("0e-400"), 0.0) << "a zero written small is still zero";
}

}  // namespace
