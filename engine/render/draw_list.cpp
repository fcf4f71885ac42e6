/*
 * Collects one frame's draw commands; points, clips and strings sit in side arrays that commands
 * refer to by index, so an index holds only until Clear.
 */
#include "engine/render/draw_list.h"

#include <algorithm>

namespace engine {

// ---- the list --------------------------------------------------------------------------

void DrawList::Clear() {
  commands_.clear();
  points_.clear();
  clips_.clear();
  // The strings stay allocated for AddString to overwrite; only slots below this count belong to
  // the current frame.
  stringCount_ = 0;
}

// The returned reference lasts only until the next Add, which may move the vector's storage.
DrawCommand& DrawList::Add(DrawShape shape, Color color, DrawPass pass, int clip) {
  return commands_.emplace_back(DrawCommand{std::move(shape), color, pass, clip, 0});
}

std::uint32_t DrawList::AddPoint(Vec2 p) {
  points_.push_back(p);
  return static_cast<std::uint32_t>(points_.size() - 1);
}

std::uint32_t DrawList::AddString(std::string_view s) {
  if (stringCount_ == strings_.size()) strings_.emplace_back();
  strings_[stringCount_].assign(s);
  return stringCount_++;
}

int DrawList::AddClip(ScreenRect r) {
  clips_.push_back(r);
  return static_cast<int>(clips_.size() - 1);
}

void DrawList::SortByOrder(std::size_t first) {
  std::stable_sort(commands_.begin() + static_cast<std::ptrdiff_t>(first), commands_.end(),
                   [](const DrawCommand& a, const DrawCommand& b) { return a.order < b.order; });
}

}  // namespace engine
