#pragma once
// The numbers the screens show (gold, levels, rewards): plain decimal integers, no separators.
//
//   SetNumber(GoldNumTXT(), 1234567);  // "1234567"

namespace engine::ui {
class Text;
}

namespace Orvane {

/// Writes `value` into `label`; nothing without a label.
void SetNumber(engine::ui::Text* label, int value);

}  // namespace Orvane
