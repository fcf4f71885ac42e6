#include "engine/base/decimal.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

/// |v| (finite, not zero) as its shortest round-trip digits d1 d2 ... and the power of ten of d1.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits ShortestDigits(float v) {
  // fmt's shortest form ("123.45", "0.0012", "1.5e-05", "1e+20") holds exactly those digits.
  const std::string text = fmt::format("{}", std::fabs(v));
  const std::size_t e = text.find('e');
  const std::string_view mantissa = std::string_view(text).substr(0, e);
  int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  const std::size_t point = mantissa.find('.');
  const std::size_t whole = point == std::string_view::npos ? mantissa.size() : point;
  Digits d;
  for (char c : mantissa)
    if (c != '.') d.digits += c;
  exponent += static_cast<int>(whole) - 1;
  const std::size_t first = d.digits.find_first_not_of('0');
  d.digits.erase(0, first);
  exponent -= static_cast<int>(first);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  d.exponent = exponent;
  return d;
}

std::string Scientific(const Digits& d) {
  std::string out(1, d.digits[0]);
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
  out += d.exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) out += '0';
  return out + std::to_string(magnitude);
}

std::string Fixed(float v, const Digits& d) {
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent < 0) return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  // Whole digits past the shortest ones: of the texts of that length the float's own value is
  // the closest (a float that large is a whole number).
  if (d.exponent + 1 > count) return fmt::format("{:.0f}", std::fabs(v));
  if (d.exponent + 1 == count) return d.digits;
  const auto whole = static_cast<std::size_t>(d.exponent + 1);
  return d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

/// "nan", "-nan", "inf" or "-inf" as to_chars writes them; an empty text for a finite number.
std::string NotFinite(float v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  return {};
}

}  // namespace

std::string ShortestText(float v) {
  if (std::string text = NotFinite(v); !text.empty()) return text;
  const std::string sign = std::signbit(v) ? "-" : "";
  if (v == 0) return sign + "0";
  const Digits d = ShortestDigits(v);
  std::string fixed = Fixed(v, d), scientific = Scientific(d);
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

std::string ShortestScientific(float v) {
  if (std::string text = NotFinite(v); !text.empty()) return text;
  const std::string sign = std::signbit(v) ? "-" : "";
  if (v == 0) return sign + "0e+00";
  return sign + Scientific(ShortestDigits(v));
}

std::optional<double> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  const auto digitsFrom = [&](std::size_t at) {
    std::size_t n = 0;
    while (at + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + n]))) ++n;
    return n;
  };
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t whole = digitsFrom(i);
  i += whole;
  std::size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    fraction = digitsFrom(i + 1);
    i += 1 + fraction;
  }
  if (whole + fraction == 0) return std::nullopt;
  const std::string_view mantissa = text.substr(0, i);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t at = i + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent = digitsFrom(at);
    if (exponent == 0) return std::nullopt;
    i = at + exponent;
  }
  if (i != text.size()) return std::nullopt;
  // The syntax is strtod's decimal form, read in the "C" locale the program keeps.
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), nullptr);
  // Beyond a double either way: too large, or so small that nothing of it is left.
  if (!std::isfinite(value) || (value == 0 && mantissa.find_first_of("123456789") != std::string_view::npos))
    return std::nullopt;
  return value;
}

}  // namespace engine
