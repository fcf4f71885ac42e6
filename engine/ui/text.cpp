/*
 * Lays out a label's text as positioned runs and caches the result. The setters only mark the
 * layout as stale; layout() rebuilds it on demand, also when the rectangle or the font metrics
 * changed. Build parses the text into spans, splits them into lines and pieces, wraps them, joins
 * pieces into runs, and then places the runs by alignment. The pieces are views into the spans'
 * strings, so the spans must outlive them.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <string_view>

#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_context.h"

namespace engine::ui {
namespace {

/// A piece of one style without line breaks; `space` pieces hold only spaces.
struct Piece {
  std::string_view text;
  int size;
  Color color;
  bool space;
};
using Line = std::vector<Piece>;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Splits the spans into lines at '\n', and each line's text into word and space pieces.
std::vector<Line> SplitLines(const std::vector<RichSpan>& spans) {
  // Starting with one line means empty text still has a line, and "a\n" gives two, the second
  // empty.
  std::vector<Line> lines(1);
  for (const RichSpan& s : spans) {
    const std::string_view t = s.text;
    std::size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        lines.emplace_back();
        ++i;
        continue;
      }
      const bool space = IsSpace(t[i]);
      std::size_t j = i;
      while (j < t.size() && t[j] != '\n' && IsSpace(t[j]) == space) ++j;
      lines.back().push_back({t.substr(i, j - i), s.size, s.color, space});
      i = j;
    }
  }
  return lines;
}

// Greedy word wrap of one line at `maxWidth`. A word is a stretch of non-space pieces (it may
// change style inside); the spaces before a break are dropped.
std::vector<Line> Wrap(const Line& line, float maxWidth, const TextMetrics& m) {
  // Wraps by whole words, so a word wider than `maxWidth` is not split but overflows on its own
  // line. Spaces at the start of the line are kept, as are those at its end.
  std::vector<Line> out(1);
  float width = 0;
  bool hasWord = false;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i].space) {
      out.back().push_back(line[i]);
      width += m.Advance(line[i].text, line[i].size);
      ++i;
      continue;
    }
    std::size_t j = i;
    // The whole word is measured before it is placed, since a style change inside it must not
    // become a break.
    float w = 0;
    while (j < line.size() && !line[j].space) w += m.Advance(line[j].text, line[j].size), ++j;
    // Before the first word there is nothing to break after, so an indent stays with it. At a
    // width of 100, a word of 60, a space of 5 and a word of 50 make 115, and the second word
    // moves down.
    if (hasWord && width + w > maxWidth) {
      while (!out.back().empty() && out.back().back().space) out.back().pop_back();
      out.emplace_back();
      width = 0;
    }
    out.back().insert(out.back().end(), line.begin() + static_cast<std::ptrdiff_t>(i),
                      line.begin() + static_cast<std::ptrdiff_t>(j));
    width += w;
    hasWord = true;
    i = j;
  }
  return out;
}

}  // namespace

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  layoutValid_ = false;
}

void Text::SetFontSize(int size) {
  // Negative sizes become 0 before the comparison, so setting -5 on a size of 0 keeps the layout.
  size = std::max(size, 0);
  if (size == fontSize_) return;
  fontSize_ = size;
  layoutValid_ = false;
}

void Text::SetAlignment(TextAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  layoutValid_ = false;
}

void Text::SetRichText(bool on) {
  if (on == richText_) return;
  richText_ = on;
  layoutValid_ = false;
}

void Text::SetWrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  layoutValid_ = false;
}

std::string Text::PlainText() const { return richText_ ? PlainRichText(text_) : text_; }

const TextLayout& Text::layout() const {
  const RectTransform* rt = RectTransform::Of(object());
  const Rect area = rt ? rt->rect() : Rect{};
  const std::uint64_t metrics = UiContext::Of(world()).metricsVersion();
  // The area and metrics version are compared here because they can change without a call to the
  // setters. The returned reference is to the cache, which a later rebuild overwrites.
  if (!layoutValid_ || area != layoutArea_ || metrics != layoutMetrics_) {
    Build(area);
    layoutValid_ = true;
    layoutArea_ = area;
    layoutMetrics_ = metrics;
  }
  return layout_;
}

void Text::Build(const Rect& area) const {
  UiContext& ui = UiContext::Of(world());
  ++ui.textLayouts_;
  const TextMetrics& m = ui.metrics();
  const std::vector<RichSpan> spans = ParseRichText(text_, fontSize_, color(), richText_);
  std::vector<Line> lines;
  for (Line& line : SplitLines(spans)) {
    // Without a positive width there is nothing to wrap to, so each line stays whole.
    if (!wrap_ || area.width <= 0) {
      lines.push_back(std::move(line));
      continue;
    }
    for (Line& w : Wrap(line, area.width, m)) lines.push_back(std::move(w));
  }

  layout_.runs.clear();
  layout_.lines.clear();
  float total = 0;
  std::vector<float> ascents;
  for (const Line& pieces : lines) {
    TextLine line;
    line.firstRun = layout_.runs.size();
    float ascent = 0;
    for (const Piece& p : pieces) {
      // Joins neighbouring pieces of one style, words and spaces alike. The firstRun test keeps a
      // run from continuing one on the line above.
      if (layout_.runs.size() > line.firstRun && layout_.runs.back().size == p.size &&
          layout_.runs.back().color == p.color)
        layout_.runs.back().text += p.text;
      else
        layout_.runs.push_back({std::string(p.text), p.size, p.color, {}, 0});
    }
    line.runCount = layout_.runs.size() - line.firstRun;
    for (std::size_t r = line.firstRun; r < layout_.runs.size(); ++r) {
      TextRun& run = layout_.runs[r];
      // Measured on the joined text, so that the run positions below add up to the line's width.
      run.width = m.Advance(run.text, run.size);
      line.width += run.width;
      line.height = std::max(line.height, m.LineHeight(run.size));
      ascent = std::max(ascent, m.Ascent(run.size));
    }
    // An empty line has no run to take a height from, so it uses the base font size and still
    // takes up space.
    if (line.runCount == 0) {
      line.height = m.LineHeight(fontSize_);
      ascent = m.Ascent(fontSize_);
    }
    total += line.height;
    // Kept in step with layout_.lines: entry i is the tallest ascent of line i.
    ascents.push_back(ascent);
    layout_.lines.push_back(line);
  }

  // Relies on the alignment values running row by row, three columns to a row: 5 gives column 2
  // and row 1.
  const int column = static_cast<int>(alignment_) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment_) / 3;     // 0 upper, 1 middle, 2 lower
  // y grows upwards, so `top` is the upper edge of the first line. With an area from 0 to 100 and
  // a total of 40 it is 100, 70 or 40. Text taller than the area runs past it.
  float top = row == 0 ? area.y + area.height : row == 1 ? area.y + area.height * 0.5f + total * 0.5f : area.y + total;
  float minLeft = 0, maxRight = 0;
  for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
    TextLine& line = layout_.lines[i];
    line.left = column == 0   ? area.x
                : column == 1 ? area.x + area.width * 0.5f - line.width * 0.5f
                              : area.x + area.width - line.width;
    line.top = top;
    // One baseline per line, set by its tallest run, so that mixed sizes stand on the same level.
    line.baseline = top - ascents[i];
    float x = line.left;
    for (std::size_t r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
      layout_.runs[r].origin = {x, line.baseline};
      x += layout_.runs[r].width;
    }
    // The first line sets both limits; starting from 0 would stretch the bounds to the origin.
    minLeft = i == 0 ? line.left : std::min(minLeft, line.left);
    maxRight = i == 0 ? line.left + line.width : std::max(maxRight, line.left + line.width);
    top -= line.height;
  }
  // `top` has moved down past the last line, so it is now the bottom edge, and adding `total`
  // gives back the starting top.
  layout_.bounds = Rect::FromMinMax({minLeft, top}, {maxRight, top + total});
}

}  // namespace engine::ui
