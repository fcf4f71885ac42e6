#pragma once
// The one value a message or a by-name call carries.
#include <string>
#include <variant>

namespace engine {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

}  // namespace engine
