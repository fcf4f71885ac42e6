/*
 * Strips the recognised rich-text tags in one left-to-right pass and copies everything else
 * unchanged.
 */
#include "engine/text.h"

#include <string_view>

namespace engine {
namespace {

// Length of the recognised tag starting at `s[0]` ('<'), or 0 when there is none.
std::size_t TagLength(std::string_view s) {
  const std::size_t close = s.find('>');
  if (close == std::string_view::npos) return 0;
  // The text between the brackets: for "<size=7>" close is 7, body is "size=7" and the result is
  // 8.
  const std::string_view body = s.substr(1, close - 1);
  if (body == "/size" || body == "/color") return close + 1;
  if (body.starts_with("size=") && body.size() > 5) {
    for (char c : body.substr(5))
      if (c < '0' || c > '9') return 0;
    return close + 1;
  }
  if (body.starts_with("color=") && body.size() > 6) {
    for (char c : body.substr(6))
      if (c == '<' || c == ' ') return 0;
    return close + 1;
  }
  return 0;
}

}  // namespace

std::string Text::PlainText() const {
  std::string out;
  out.reserve(text.size());
  const std::string_view s = text;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '<')
      if (const std::size_t n = TagLength(s.substr(i))) {
        i += n;
        continue;
      }
    // When no tag matches, only the '<' is copied, so a tag further in is still found:
    // "<b<size=7>" gives "<b".
    out += s[i++];
  }
  return out;
}

}  // namespace engine
