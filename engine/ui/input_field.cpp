/*
 * Keeps a line of UTF-8 text and a byte caret, and mirrors the text into a label and a
 * placeholder. Text set by code and changes of the rules go through Replace, which filters the
 * whole string; typing goes through Type, which filters just the insertion. Each edit updates text
 * and caret first, then the display, then raises onValueChanged, so listeners see a consistent
 * field. Focus itself is held by the EventSystem, not here.
 */
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"
#include "engine/ui/ui_context.h"

namespace engine::ui {

// The present text is filtered again under the new rule: "abc12" becomes "12" on a switch to
// IntegerNumber, and listeners hear of it.
void InputField::SetContentType(InputContentType t) {
  if (t == contentType_) return;
  contentType_ = t;
  Replace(std::string(text_), true);
}

void InputField::SetCharacterLimit(int limit) {
  // A negative limit becomes 0, which means no limit. A tighter limit cuts the text at once:
  // "12345" with limit 3 becomes "123".
  limit = std::max(limit, 0);
  if (limit == limit_) return;
  limit_ = limit;
  Replace(std::string(text_), true);
}

void InputField::SetTextComponentPath(std::string path) {
  textPath_ = std::move(path);
  ShowText();
}

void InputField::SetPlaceholderPath(std::string path) {
  placeholderPath_ = std::move(path);
  ShowText();
}

Text* InputField::textComponent() const {
  SceneObject* o = textPath_.empty() ? nullptr : object().Find(textPath_);
  return o ? o->GetComponent<Text>() : nullptr;
}

SceneObject* InputField::placeholder() const {
  return placeholderPath_.empty() ? nullptr : object().Find(placeholderPath_);
}

// Counts and sign state start from `into`, so the limit covers old and new text together: with 3
// code points present and a limit of 5, typing "abcd" into a Standard field yields "ab". Dropped
// characters do not use up the limit.
std::string InputField::Filter(std::string_view in, const std::string& into, std::size_t at) const {
  std::string out;
  std::size_t count = CodePointCount(into);
  bool minus = into.find('-') != std::string::npos;
  bool dot = into.find('.') != std::string::npos;
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t n = CodePointLength(in.substr(i));
    const std::string_view cp = in.substr(i, n);
    i += n;
    if (limit_ > 0 && count >= static_cast<std::size_t>(limit_)) break;
    const unsigned char c = static_cast<unsigned char>(cp[0]);
    bool ok;
    if (contentType_ == InputContentType::Standard) {
      // Control characters, line breaks and bytes that are no UTF-8 stay out.
      ok = c >= 0x20 && c != 0x7F && (n > 1 || c < 0x80);
    } else if (c >= '0' && c <= '9') {
      ok = true;
    } else if (c == '-') {
      // The position in the final text is `at` plus what was accepted so far, so a '-' passes just
      // at byte 0.
      ok = !minus && at + out.size() == 0;
      minus = minus || ok;
    } else if (c == '.' && contentType_ == InputContentType::DecimalNumber) {
      ok = !dot;
      dot = true;
    } else {
      ok = false;
    }
    if (!ok) continue;
    out += cp;
    ++count;
  }
  return out;
}

void InputField::Replace(std::string_view text, bool notify) {
  std::string filtered = Filter(text, {}, 0);
  caret_ = filtered.size();
  // Unchanged text moves the caret but raises no event, so a listener that sets the same text
  // again does not recurse.
  if (filtered == text_) return;
  text_ = std::move(filtered);
  ShowText();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::Type(std::string_view utf8) {
  const std::string add = Filter(utf8, text_, caret_);
  if (add.empty()) return;
  text_.insert(caret_, add);
  caret_ += add.size();
  ShowText();
  onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
  if (caret_ == 0) return;
  // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a two-byte character such
  // as "é" is erased whole.
  std::size_t start = caret_ - 1;
  while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80) --start;
  text_.erase(start, caret_ - start);
  caret_ = start;
  ShowText();
  onValueChanged.Invoke(text_);
}

// At most one of the two loops runs, and each stops at its end of the text, so an oversized count
// is harmless.
void InputField::MoveCaret(int codePoints) {
  for (; codePoints > 0 && caret_ < text_.size(); --codePoints)
    caret_ += CodePointLength(std::string_view(text_).substr(caret_));
  for (; codePoints < 0 && caret_ > 0; ++codePoints) {
    --caret_;
    while (caret_ > 0 && (static_cast<unsigned char>(text_[caret_]) & 0xC0) == 0x80) --caret_;
  }
}

std::optional<Rect> InputField::CaretRect() const {
  const Text* t = textComponent();
  if (!t) return std::nullopt;
  const TextLayout& layout = t->layout();
  const TextLine& line = layout.lines.front();
  // Measures the text before the caret; with y up, the rectangle's bottom is the line's top minus
  // its height.
  const float before =
      UiContext::Of(world()).metrics().Advance(std::string_view(text_).substr(0, caret_), t->fontSize());
  return Rect{line.left + before, line.top - line.height, kCaretWidth, line.height};
}

void InputField::ShowText() {
  if (Text* t = textComponent()) {
    // Rich text is turned off so that typed markup shows as plain characters.
    t->SetRichText(false);
    t->SetText(text_);
  }
  if (SceneObject* p = placeholder()) p->SetActive(text_.empty());
}

bool InputField::isFocused() const {
  const EventSystem* es = world().FindSystem<EventSystem>();
  return es && es->focus() == this;
}

void InputField::Focus() {
  // A press on a field that already has the focus returns here and leaves the caret where it is.
  if (isFocused() || !isActiveAndEnabled()) return;
  EventSystem::Of(world()).SetFocus(this);
  caret_ = text_.size();
}

void InputField::Unfocus() {
  if (!isFocused()) return;
  EventSystem::Of(world()).SetFocus(nullptr);
}

void InputField::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) Focus();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  Unfocus();
}

}  // namespace engine::ui
