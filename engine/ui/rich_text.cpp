/*
 * Turns marked-up label text into styled spans in one pass from left to right. ParseRichText hands
 * each candidate tag to ReadTag and keeps one stack for sizes and one for colours, so the two
 * kinds may overlap without nesting in each other. PlainRichText runs the same parser and drops
 * the styles, so both agree on what counts as a tag.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>

#include "engine/base/color.h"

namespace engine::ui {
namespace {

enum class TagKind { OpenSize, CloseSize, OpenColor, CloseColor };

struct Tag {
  TagKind kind;
  std::size_t length;  // of the whole tag, '<' to '>'
  int size = 0;
  Color color{};
};

// `s` runs from a '<' to the first '>' after it.
std::optional<Tag> ReadTag(std::string_view s) {
  // Needs both brackets in `s`; "<>" gives an empty body, which matches no tag.
  const std::string_view body = s.substr(1, s.size() - 2);
  const std::size_t length = s.size();
  if (body == "/size") return Tag{TagKind::CloseSize, length};
  if (body == "/color") return Tag{TagKind::CloseColor, length};
  if (body.starts_with("size=") && body.size() > 5) {
    int size = 0;
    for (char c : body.substr(5)) {
      if (c < '0' || c > '9') return std::nullopt;
      // Capping after each digit keeps a long number from overflowing: the largest value computed
      // is 1000 * 10 + 9.
      size = std::min(size * 10 + (c - '0'), kMaxRichTextSize);
    }
    return Tag{TagKind::OpenSize, length, size};
  }
  if (body.starts_with("color="))
    if (std::optional<Color> c = ParseHexColor(body.substr(6))) return Tag{TagKind::OpenColor, length, 0, *c};
  return std::nullopt;
}

}  // namespace

std::vector<RichSpan> ParseRichText(std::string_view text, int baseSize, Color baseColor, bool rich) {
  std::vector<RichSpan> spans;
  if (!rich) {
    if (!text.empty()) spans.push_back({std::string(text), baseSize, baseColor});
    return spans;
  }
  std::vector<int> sizes;
  std::vector<Color> colors;
  // The first '>' after the current '<', looked for again only once passed (it never sits on a
  // '<'): each character is scanned once, however many '<' come before a '>' (or none does).
  std::size_t close = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<' && close != std::string_view::npos) {
      // In "<<size=20>" both '<' share one '>': the first fails as a tag and stays as text, the
      // second opens size 20.
      if (close <= i) close = text.find('>', i);
      std::optional<Tag> tag;
      if (close != std::string_view::npos) tag = ReadTag(text.substr(i, close - i + 1));
      if (tag) {
        switch (tag->kind) {
          case TagKind::OpenSize: sizes.push_back(tag->size); break;
          case TagKind::CloseSize:
            if (!sizes.empty()) sizes.pop_back();
            break;
          case TagKind::OpenColor: colors.push_back(tag->color); break;
          case TagKind::CloseColor:
            if (!colors.empty()) colors.pop_back();
            break;
        }
        i += tag->length;
        continue;
      }
    }
    const int size = sizes.empty() ? baseSize : sizes.back();
    const Color color = colors.empty() ? baseColor : colors.back();
    // A span starts only when a character needs it, so "<size=20></size>" leaves no empty span
    // behind.
    if (spans.empty() || spans.back().size != size || spans.back().color != color) spans.push_back({{}, size, color});
    spans.back().text += text[i++];
  }
  return spans;
}

std::string PlainRichText(std::string_view text) {
  std::string out;
  for (const RichSpan& s : ParseRichText(text, 0, {})) out += s.text;
  return out;
}

}  // namespace engine::ui
