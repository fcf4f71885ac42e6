#pragma once
// Floating-point numbers as decimal text, the same on every standard library (the web build's
// libc++ has no floating-point std::to_chars or std::from_chars).
//
//   engine::ShortestText(100000.0f) == "1e+05";             // as std::to_chars(first, last, v)
//   engine::ShortestScientific(123.5f) == "1.235e+02";      // ... with chars_format::scientific
//   engine::ParseDecimal("-2.5e3") == -2500.0;              // the whole text, or nullopt
//
// Both writers give the shortest digits that read back as the same float (the closest such
// digits, as the standard asks of to_chars); the plain form is the shorter of fixed and
// scientific, fixed on a tie.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The shortest round-trip text of `v` ("nan", "inf" and "-inf" as to_chars writes them).
std::string ShortestText(float v);
/// The same digits in scientific form: "d[.ddd]e±XX".
std::string ShortestScientific(float v);
/// A finite decimal number that is the whole of `text`: an optional '-', digits with an optional
/// point, an optional exponent ("1", "-0.25", ".5", "3.", "1e-3"); nullopt for anything else
/// (blanks, '+', hexadecimal, infinities, NaN, an empty text, a number beyond a double).
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace engine
