#pragma once
// Numbers as the game writes them into log lines and labels.
#include <string>

namespace Orvane {

/// A 32-bit float in its shortest round-trip digits, written in plain decimal ("0.5", "1",
/// "1.25", "-3.75", "1000000") and in exponent form only when the plain form would need more
/// than max(7, its digit count) integer digits or starts below 0.0001 ("1E+07", "1.5E-05").
/// Also "NaN", "Infinity", "-Infinity" and "-0".
std::string FloatToString(float value);

}  // namespace Orvane
