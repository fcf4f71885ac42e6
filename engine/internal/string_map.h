#pragma once
// A hash map with string keys that is looked up by std::string_view without building a string
// (lookups made every frame, or at every sound effect, allocate nothing).
//
//   engine::StringMap<int> counts;
//   if (auto it = counts.find(std::string_view("jump")); it != counts.end()) ++it->second;
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class T>
using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

}  // namespace engine
