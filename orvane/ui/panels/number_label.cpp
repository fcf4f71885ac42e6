/*
 * Puts an integer on a label as decimal text, minus sign included.
 */
#include "orvane/ui/panels/number_label.h"

#include <string>

#include "engine/ui/text.h"

namespace Orvane {

void SetNumber(engine::ui::Text* label, int value) {
  if (label) label->SetText(std::to_string(value));
}

}  // namespace Orvane
