#pragma once
// The UI's text metrics from the real font: labels lay out with the widths and heights the
// drawer will draw, instead of the headless fixed advance.
//
//   engine::ui::UiContext::Of(world).SetMetrics(std::make_shared<engine::sdl::TtfMetrics>(glyphs));
//
// A size in canvas units is measured as that many pixels of the font; the drawer draws at the
// size times the canvas's scale, so widths agree up to the font's hinting at the two sizes.
#include <string_view>

#include "engine/sdl/glyph_cache.h"
#include "engine/ui/text_metrics.h"

namespace engine::sdl {

class TtfMetrics final : public ui::TextMetrics {
 public:
  /// `glyphs` must be open and outlive these metrics.
  explicit TtfMetrics(GlyphCache& glyphs) : glyphs_(glyphs) {}
  float Advance(std::string_view utf8, int size) const override {
    return glyphs_.Measure(utf8, static_cast<float>(size));
  }
  float LineHeight(int size) const override { return glyphs_.LineHeight(static_cast<float>(size)); }
  float Ascent(int size) const override { return glyphs_.Ascent(static_cast<float>(size)); }

 private:
  GlyphCache& glyphs_;
};

}  // namespace engine::sdl
