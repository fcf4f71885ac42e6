#pragma once
// Numbers as the game writes them into log lines and labels, and reads them from what a player
// types.
#include <optional>
#include <string>
#include <string_view>

namespace Orvane {

/// A 32-bit float in its shortest round-trip digits, written in plain decimal ("0.5", "1",
/// "1.25", "-3.75", "1000000") and in exponent form only when the plain form would need more
/// than max(7, its digit count) integer digits or starts below 0.0001 ("1E+07", "1.5E-05").
/// Also "NaN", "Infinity", "-Infinity" and "-0".
std::string FloatToString(float value);

/// A decimal whole number as typed: blanks around it, an optional "+" or "-", then digits only.
/// Nothing when the text is anything else or the number lies outside the 32-bit range.
std::optional<int> ParseInt32(std::string_view text);

/// `value` with at least `digits` digits, zeros in front, the sign before them: (7, 5) "00007",
/// (-3, 5) "-00003", (123456, 5) "123456".
std::string PaddedInt(int value, int digits);

}  // namespace Orvane
