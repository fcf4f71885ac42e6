#pragma once
// InputField: a one-line text entry. A pointer down on it (while interactable) gives it the
// focus; typed text (Input::QueueText) then goes in at the caret, Backspace deletes before the
// caret, Left and Right move it, Return ends the edit. A down anywhere else, or disabling the
// field, ends the edit too. One field of a World has the focus at a time.
//
//   {"type": "InputField", "contentType": "integerNumber", "characterLimit": 9}
//
// Content types: "standard" takes any text but control characters and line breaks;
// "integerNumber" takes digits and one leading '-'; "decimalNumber" also one '.'. Characters
// that do not fit are dropped, also from text set by code. characterLimit (0 = none) counts
// code points.
//
// Events: onValueChanged(text) after every change of the text (typing or code; not
// SetTextWithoutNotify); onEndEdit(text) when the focus ends.
//
// Drawing: the field shows its text through the Text at textComponent() (authored
// "textComponent", a path below the field, default "Text"; drawn without rich text) and the
// object at placeholder() ("placeholder", default "Placeholder") is active exactly while the
// text is empty. While isFocused(), draw the caret at CaretRect(), a rectangle in the text
// component's local space.
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/types.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class Text;

enum class InputContentType { Standard, IntegerNumber, DecimalNumber };
inline constexpr EnumName<InputContentType> kInputContentTypeNames[] = {
    {InputContentType::Standard, "standard"},
    {InputContentType::IntegerNumber, "integerNumber"},
    {InputContentType::DecimalNumber, "decimalNumber"}};

class InputField : public Selectable {
 public:
  static constexpr float kCaretWidth = 3;  // canvas units

  InputField() : onValueChanged(this, "onValueChanged listener"), onEndEdit(this, "onEndEdit listener") {}

  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  /// Replaces the text (filtered by the content type and limit); the caret goes to the end.
  void SetText(std::string text) { Replace(text, true); }
  void SetTextWithoutNotify(std::string text) { Replace(text, false); }

  InputContentType contentType() const { return contentType_; }
  void SetContentType(InputContentType t);
  /// "standard", "integerNumber", "decimalNumber".
  int characterLimit() const { return limit_; }
  void SetCharacterLimit(int limit);

  void SetTextComponentPath(std::string path);
  void SetPlaceholderPath(std::string path);
  Text* textComponent() const;
  SceneObject* placeholder() const;

  bool isFocused() const;
  void Focus();
  /// Ends the edit: the focus goes, onEndEdit runs. Nothing when not focused.
  void Unfocus();

  /// Byte index into text() where typing goes in (always at a code point boundary).
  std::size_t caretPosition() const { return caret_; }
  /// Moves the caret by `codePoints` (negative: left), within the text.
  void MoveCaret(int codePoints);
  /// The caret's rectangle in the text component's local space: kCaretWidth wide, one line
  /// high, its left edge where the next character goes. nullopt without a text component.
  std::optional<Rect> CaretRect() const;

  /// What typing does (the event system calls these for the focused field).
  void Type(std::string_view utf8);
  void Backspace();

  void OnPointerDown(const PointerEventData& e) override;

 protected:
  void OnEnable() override { ShowText(); }
  void OnDisable() override;

 private:
  void Replace(std::string_view text, bool notify);
  /// `text` filtered for insertion at byte `at` of `into`; stops at the character limit.
  std::string Filter(std::string_view text, const std::string& into, std::size_t at) const;
  void ShowText();

  std::string text_;
  std::size_t caret_ = 0;
  InputContentType contentType_ = InputContentType::Standard;
  int limit_ = 0;
  std::string textPath_ = "Text";
  std::string placeholderPath_ = "Placeholder";
};

}  // namespace engine::ui
