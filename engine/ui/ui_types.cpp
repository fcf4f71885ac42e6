#include "engine/ui/ui_types.h"

#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine::ui {
namespace {

template <class T>
TypeBuilder<T>& GraphicFields(TypeBuilder<T>& b) {
  // The builder's type depends on T, so the word template is needed for the compiler to read the
  // angle bracket as an argument list.
  return b.template Field<Color>("color", &T::SetColor).template Field<bool>("raycastTarget", &T::SetRaycastTarget);
}

template <class T>
TypeBuilder<T>& SelectableFields(TypeBuilder<T>& b) {
  // Only interactable goes through a setter; the three colours are written straight into members,
  // so no component code runs when they are set.
  return b.template Field<bool>("interactable", &T::SetInteractable)
      .template Field<Color>("normalColor", &T::normalColor)
      .template Field<Color>("pressedColor", &T::pressedColor)
      .template Field<Color>("disabledColor", &T::disabledColor);
}

}  // namespace

void RegisterTypes(ComponentTypes& types) {
  types.Register<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::SetAnchorMin)
      .Field("anchorMax", &RectTransform::SetAnchorMax)
      .Field("pivot", &RectTransform::SetPivot)
      .Field("anchoredPosition", &RectTransform::SetAnchoredPosition)
      .Field("sizeDelta", &RectTransform::SetSizeDelta);

  types.Register<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::SetReferenceResolution)
      .Field("matchWidthOrHeight", &Canvas::SetMatchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder);

  auto image = types.Register<Image>("Image");
  GraphicFields(image).Field("sprite", &Image::SetSprite).Field("cornerRadius", &Image::SetCornerRadius);

  auto text = types.Register<Text>("Text");
  GraphicFields(text)
      .Field("text", &Text::SetText)
      .Field("fontSize", &Text::SetFontSize)
      .EnumField("alignment", &Text::SetAlignment, kTextAlignmentNames)
      .Field("richText", &Text::SetRichText)
      .Field("wrap", &Text::SetWrap);

  auto button = types.Register<Button>("Button");
  SelectableFields(button).JsonField("onClick", &Button::SetClickCalls, &PersistentCalls::Parse);

  auto toggle = types.Register<Toggle>("Toggle");
  SelectableFields(toggle)
      .Field("isOn", &Toggle::SetIsOnWithoutNotify)
      .Field("graphic", &Toggle::SetGraphicPath)
      .Field("group", &Toggle::SetJoinsParentGroup)
      .JsonField("onValueChanged", &Toggle::SetValueCalls, &PersistentCalls::Parse)
      .Method("SetIsOn", &Toggle::SetIsOn);
  types.Register<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);

  auto slider = types.Register<Slider>("Slider");
  SelectableFields(slider)
      .Field("minValue", &Slider::SetMinValue)
      .Field("maxValue", &Slider::SetMaxValue)
      .Field("wholeNumbers", &Slider::SetWholeNumbers)
      .Field("value", &Slider::SetValueWithoutNotify)
      .EnumField("direction", &Slider::SetDirection, kSliderDirectionNames)
      .Field("fillRect", &Slider::SetFillPath)
      .Field("handleRect", &Slider::SetHandlePath)
      .Method("SetValue", &Slider::SetValue);

  types.Register<ScrollRect>("ScrollRect")
      .Field("content", &ScrollRect::SetContentPath)
      .Field("viewport", &ScrollRect::SetViewportPath)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .EnumField("movementType", &ScrollRect::movementType, kMovementTypeNames)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate);

  types.Register<Mask>("Mask").Field("showMaskGraphic", &Mask::SetShowMaskGraphic);

  auto input = types.Register<InputField>("InputField");
  SelectableFields(input)
      .Field("text", &InputField::SetTextWithoutNotify)
      .EnumField("contentType", &InputField::SetContentType, kInputContentTypeNames)
      .Field("characterLimit", &InputField::SetCharacterLimit)
      .Field("textComponent", &InputField::SetTextComponentPath)
      .Field("placeholder", &InputField::SetPlaceholderPath);
}

}  // namespace engine::ui
