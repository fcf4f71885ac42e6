/*
 * Turns floats and integers into text and typed text into integers, with three conversions that
 * share no state. The float path splits the shortest round-trip digits from their exponent and
 * places the decimal point itself.
 */
#include "orvane/core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "engine/base/decimal.h"

namespace Orvane {

std::string FloatToString(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // signbit also catches negative zero, which a test for value < 0 would miss.
  std::string out = std::signbit(value) ? "-" : "";
  if (value == 0) return out + "0";

  // Shortest digits that read back as the same float, as "d.ddde±x".
  const std::string text = engine::ShortestScientific(std::fabs(value));
  const std::string_view sci(text);
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const int digitCount = static_cast<int>(digits.size());
  const int scale = exponent + 1;  // digits before the decimal point
  const int maxDigits = digitCount > 7 ? digitCount : 7;

  // 1e7 has one digit and scale 8, above 7, so it gives "1E+07"; 16777216 has eight digits, so
  // scale 8 stays plain. 0.0001 has scale -3 and is the last plain power of ten going down.
  if (scale > maxDigits || scale < -3) {
    out += digits[0];
    if (digitCount > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    return out + std::to_string(magnitude);
  }
  if (scale <= 0) return out + "0." + std::string(static_cast<std::size_t>(-scale), '0') + digits;
  if (scale >= digitCount) return out + digits + std::string(static_cast<std::size_t>(scale - digitCount), '0');
  return out + digits.substr(0, static_cast<std::size_t>(scale)) + "." + digits.substr(static_cast<std::size_t>(scale));
}

std::optional<int> ParseInt32(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  const bool plus = text.front() == '+';  // from_chars reads "-" only
  if (plus) text.remove_prefix(1);
  // Without the second test "+-5" would read as -5, since from_chars accepts the minus left
  // behind.
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing end rejects trailing characters such as the "a" in "12a"; ec covers overflow and
  // text without digits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string PaddedInt(int value, int digits) {
  char buf[32];
  // A precision counts digits only, whereas a width would count the minus sign too.
  std::snprintf(buf, sizeof buf, "%.*d", digits, value);
  return buf;
}

}  // namespace Orvane
