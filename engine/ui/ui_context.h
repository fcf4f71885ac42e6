#pragma once
// Per-World UI state that is not about pointers: the text metrics labels measure with, and
// layout statistics that show how much layout work frames did.
//
//   engine::ui::UiContext::Of(world).SetMetrics(std::make_shared<MyFontMetrics>(font));
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/text_metrics.h"

namespace engine::ui {

class RectTransform;

class UiContext : public WorldSystem {
 public:
  explicit UiContext(World&);
  static UiContext& Of(World& world) { return world.System<UiContext>(); }

  const TextMetrics& metrics() const { return *metrics_; }
  /// Replaces the metrics (nullptr: back to FixedAdvanceMetrics); every label lays out again.
  void SetMetrics(std::shared_ptr<const TextMetrics> metrics);
  /// Changes whenever the metrics are replaced.
  std::uint64_t metricsVersion() const { return metricsVersion_; }

  /// Rectangle transforms resolved since the World started (one per recomputed rectangle).
  std::uint64_t rectResolves() const { return rectResolves_; }
  /// Text layouts computed since the World started.
  std::uint64_t textLayouts() const { return textLayouts_; }
  /// Changes whenever some rectangle transform needs resolving again.
  std::uint64_t layoutEpoch() const { return layoutEpoch_; }

  /// Resolves the rectangles marked dirty since the last call that are still dirty (the event
  /// system's pass before a frame is drawn), so that the work follows what changed; false when
  /// they were too many to keep track of, and the caller resolves its canvases whole.
  bool ResolveChanged();

 private:
  friend class RectTransform;
  friend class Text;
  std::shared_ptr<const TextMetrics> metrics_;
  std::uint64_t metricsVersion_ = 0;
  std::uint64_t rectResolves_ = 0;
  std::uint64_t textLayouts_ = 0;
  std::uint64_t layoutEpoch_ = 0;
  void Changed(RectTransform& rect);  // marked dirty
  static constexpr std::size_t kTrackedChanges = 4096;
  std::vector<Ref<RectTransform>> changed_;
  bool changesLost_ = false;  // more than kTrackedChanges since the last pass
};

}  // namespace engine::ui
