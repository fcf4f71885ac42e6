#pragma once
// How wide and tall text is: the seam between the labels' layout and a real font. The window
// front end installs metrics of the font it draws with (UiContext::SetMetrics); headless runs use
// FixedAdvanceMetrics, so layout is the same on every machine.
//
//   float w = engine::ui::FixedAdvanceMetrics().Advance("Start", 40);  // 100
#include <string_view>

namespace engine::ui {

/// All values in canvas units, for text set at `size` (a font size in canvas units).
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  /// Width of `utf8` on one line (no line breaks inside).
  virtual float Advance(std::string_view utf8, int size) const = 0;
  /// Height of one line: the distance from one line's top to the next line's top.
  virtual float LineHeight(int size) const = 0;
  /// From the top of a line down to its baseline.
  virtual float Ascent(int size) const = 0;
};

/// Headless metrics: every code point (letters, digits, spaces alike) advances size / 2; a line
/// is size * 5 / 4 high and its baseline lies size below its top. A 40-unit "Start" is 100 wide
/// and 50 high. Bytes that are not valid UTF-8 count as one code point each.
class FixedAdvanceMetrics final : public TextMetrics {
 public:
  float Advance(std::string_view utf8, int size) const override;
  float LineHeight(int size) const override { return static_cast<float>(size) * 1.25f; }
  float Ascent(int size) const override { return static_cast<float>(size); }
};

/// Number of UTF-8 code points in `s` (a stray continuation byte counts as one).
std::size_t CodePointCount(std::string_view s);
/// Byte length of the code point starting at s[0] (1 for an invalid or cut-off sequence).
std::size_t CodePointLength(std::string_view s);

}  // namespace engine::ui
