#include "engine/ui/ui_context.h"

#include "engine/ui/rect_transform.h"

namespace engine::ui {

std::size_t CodePointLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  std::size_t n = 1;
  if (b >= 0xF0 && b < 0xF8)
    n = 4;
  else if (b >= 0xE0)
    n = b < 0xF0 ? 3 : 1;
  else if (b >= 0xC2)
    n = 2;
  // A stray, truncated or malformed sequence counts as one byte, so the loop in CodePointCount
  // moves on whatever the input.
  if (n == 1 || n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  return n;
}

std::size_t CodePointCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += CodePointLength(s.substr(i))) ++count;
  return count;
}

float FixedAdvanceMetrics::Advance(std::string_view utf8, int size) const {
  // Four code points at size 20 give 4 * 20 * 0.5 = 40.
  return static_cast<float>(CodePointCount(utf8)) * static_cast<float>(size) * 0.5f;
}

UiContext::UiContext(World&) : metrics_(std::make_shared<FixedAdvanceMetrics>()) {}

void UiContext::Changed(RectTransform& rect) {
  if (changesLost_) return;
  if (changed_.size() == kTrackedChanges) {
    changesLost_ = true;
    changed_.clear();
    return;
  }
  changed_.push_back(rect.refAs<RectTransform>());
}

bool UiContext::ResolveChanged() {
  for (const Ref<RectTransform>& r : changed_)
    if (const RectTransform* rt = r.get()) rt->rect();  // parents first, each once
  changed_.clear();
  const bool complete = !changesLost_;
  changesLost_ = false;
  return complete;
}

void UiContext::SetMetrics(std::shared_ptr<const TextMetrics> metrics) {
  metrics_ = metrics ? std::move(metrics) : std::make_shared<FixedAdvanceMetrics>();
  ++metricsVersion_;
}

}  // namespace engine::ui
