#pragma once
// Text: a label. It keeps its text exactly as written, rich-text tags included (rich_text.h), and
// lays it out into lines of styled runs inside its RectTransform, measured through the World's
// text metrics (UiContext). Not hit by pointers by default (raycastTarget off), so a label on a
// button or over the game screen lets the touch through to what is below it.
//
//   {"type": "Text", "text": "level\n<size=60><color=#FFD700>7</color></size>", "fontSize": 40,
//    "color": "#FFFFFF", "alignment": "middleCenter", "wrap": true}
//
// Layout: '\n' breaks a line; with wrap on, lines also break between words where they would
// pass the rectangle's width (a word longer than the width keeps a line of its own). Each line
// is as high as its tallest run (an empty line: fontSize), lines stack without gaps, and the
// block is aligned in the rectangle by alignment() (it may overflow it). Without a
// RectTransform (a label in the world) the rectangle is the empty one at the object's origin.
//
// Drawing: for each run of layout(), draw run.text at font size run.size in run.color (times
// drawColor()'s tint and alpha: see drawColor) with the left end of its baseline at run.origin,
// a point in the label's local space (map it with the object's Transform to canvas units).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/types.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine::ui {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
/// The names a template writes: the enumerator, first letter lower case.
inline constexpr EnumName<TextAlignment> kTextAlignmentNames[] = {
    {TextAlignment::UpperLeft, "upperLeft"},       {TextAlignment::UpperCenter, "upperCenter"},
    {TextAlignment::UpperRight, "upperRight"},     {TextAlignment::MiddleLeft, "middleLeft"},
    {TextAlignment::MiddleCenter, "middleCenter"}, {TextAlignment::MiddleRight, "middleRight"},
    {TextAlignment::LowerLeft, "lowerLeft"},       {TextAlignment::LowerCenter, "lowerCenter"},
    {TextAlignment::LowerRight, "lowerRight"}};

/// One stretch of one style on one line.
struct TextRun {
  std::string text;  // no line breaks
  int size = 0;
  Color color{};
  Vec2 origin{};     // left end of the baseline, in the label's local space
  float width = 0;
};

struct TextLine {
  std::size_t firstRun = 0, runCount = 0;  // into TextLayout::runs
  float left = 0;      // local x where the line starts
  float top = 0;       // local y of the line's top
  float baseline = 0;  // local y of its baseline
  float width = 0, height = 0;
};

struct TextLayout {
  std::vector<TextRun> runs;
  std::vector<TextLine> lines;  // at least one, also for an empty text
  Rect bounds;                  // of all lines, local space
};

class Text : public Graphic {
 public:
  /// Its runs, and the caret of a focused input field it is the text of.
  void Drawn(DrawnSink& sink, double unscaledTime) const override;
  Text() : Graphic(false, Color{0, 0, 0, 1}) {}

  /// The text as written, tags and all.
  const std::string& text() const { return text_; }
  void SetText(std::string text);
  /// Base size in canvas units; a <size=N> run overrides it. Negative sizes are taken as 0.
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment a);
  /// Off: tags are shown as written (an input field's text). Default on.
  bool richText() const { return richText_; }
  void SetRichText(bool on);
  /// Break lines between words at the rectangle's width. Default off.
  bool wrap() const { return wrap_; }
  void SetWrap(bool on);

  /// The text as it reads on screen: the recognised tags removed.
  std::string PlainText() const;
  /// The laid-out lines and runs; recomputed only after the text, its style, its rectangle's
  /// size or the metrics changed.
  const TextLayout& layout() const;

 protected:
  void OnColorChanged() override { layoutValid_ = false; }

 private:
  void Build(const Rect& area) const;

  std::string text_;
  int fontSize_ = 14;
  TextAlignment alignment_ = TextAlignment::MiddleCenter;
  bool richText_ = true;
  bool wrap_ = false;

  mutable TextLayout layout_;
  mutable bool layoutValid_ = false;
  mutable Rect layoutArea_{};
  mutable std::uint64_t layoutMetrics_ = 0;
};

}  // namespace engine::ui
