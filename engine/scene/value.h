#pragma once
// The one value a message or a by-name call carries.
//
//   engine::Value v = 3;  object.SendMessage("SetLevel", v);  // a registered method taking an int
#include <string>
#include <variant>

namespace engine {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

}  // namespace engine
