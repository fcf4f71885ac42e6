#pragma once
// Rich-text markup of labels: "<size=N>" and "<color=#RRGGBB>" (or #RRGGBBAA) open a style,
// "</size>" and "</color>" close the innermost one of their kind. Styles nest.
//
//   auto spans = engine::ui::ParseRichText("a<size=20>b</size>", 14, {});  // "a" at 14, "b" at 20
//
// Recognised tags are removed from what reads on screen: also a closing tag with nothing open
// (it closes nothing), and an open tag left unclosed applies to the end of the text. Anything
// else that looks like a tag ("<b>", "<size=x>", "<color=red>", a lone "<") stays as written.
// Sizes above kMaxRichTextSize are taken as kMaxRichTextSize.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine::ui {

constexpr int kMaxRichTextSize = 1000;

/// A stretch of text in one style; it may hold line breaks ('\n').
struct RichSpan {
  std::string text;
  int size = 0;
  Color color{};
  friend bool operator==(const RichSpan&, const RichSpan&) = default;
};

/// The spans of `text` in order; neighbouring stretches of one style are one span. With
/// `rich` false the whole text is one span, tags and all.
std::vector<RichSpan> ParseRichText(std::string_view text, int baseSize, Color baseColor, bool rich = true);
/// The text as it reads on screen: the spans' texts joined.
std::string PlainRichText(std::string_view text);

}  // namespace engine::ui
