#pragma once
// Colours written as text: "#RRGGBB" or "#RRGGBBAA" (hex digits in either case).
//
//   std::optional<Color> red = ParseHexColor("#FF0000");  // {1, 0, 0, 1}
#include <optional>
#include <string_view>

#include "engine/base/math.h"

namespace engine {

/// The colour of a "#RRGGBB" / "#RRGGBBAA" text (alpha 1 when absent); nullopt for anything else.
std::optional<Color> ParseHexColor(std::string_view text);

}  // namespace engine
