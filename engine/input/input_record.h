#pragma once
// One thing a backend fed into the World's Input: a pointer event, a key press or typed text.
// A front end hands these to whoever records a session.
//
//   for (const engine::InputRecord& r : frameInput) if (auto* p = std::get_if<engine::PointerEvent>(&r)) ...
#include <string>
#include <variant>

#include "engine/input/input.h"

namespace engine {

using InputRecord = std::variant<PointerEvent, Key, std::string>;

}  // namespace engine
