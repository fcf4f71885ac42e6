#pragma once
// A text label: the text as written, with rich-text markup kept in place ("<size=7>",
// "<color=#000000>" and their closing tags); a renderer lays it out. Authored: "text",
// "fontSize", "color".
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Text : public Component {
 public:
  std::string text;        // may carry <size=N> and <color=#RRGGBB[AA]> tags
  int fontSize = 14;       // base size; a <size=N> run overrides it
  Color color{0, 0, 0, 1}; // base colour; a <color=...> run overrides it

  /// The text with the recognised rich-text tags removed: what reads on screen. A tag the label
  /// does not know (or an unclosed '<') stays as written.
  std::string PlainText() const;
};

}  // namespace engine
