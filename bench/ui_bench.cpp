// The UI's hot paths on a canvas of 300 elements: one pointer event through the event system,
// and the layout of a canvas in which nothing changed (it must cost nothing), against a full
// relayout after the screen changed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_context.h"

namespace {

/// 10 panels stretched over the canvas, each with a background image and 29 rows of an image
/// and a button: 300 elements with a rectangle in all.
struct Canvas300 {
  Canvas300() {
    engine::SceneObject& root = world.CreateObject("Canvas");
    canvas = &root.AddComponent<engine::ui::Canvas>();
    for (int p = 0; p < 10; ++p) {
      engine::SceneObject& panel = world.CreateObject("Panel" + std::to_string(p), &root);
      auto& prt = panel.AddComponent<engine::ui::RectTransform>();
      prt.SetAnchors({0, 0}, {1, 1});
      prt.SetSizeDelta({-20.0f * p, -20.0f * p});
      panel.AddComponent<engine::ui::Image>().SetColor({0, 0, 0, 0.1f});
      elements.push_back(&prt);
      for (int r = 0; r < 29; ++r) {
        engine::SceneObject& row = world.CreateObject("Row" + std::to_string(r), &panel);
        auto& rt = row.AddComponent<engine::ui::RectTransform>();
        rt.SetAnchors({0, 1}, {1, 1});
        rt.SetPivot({0.5f, 1});
        rt.SetSizeDelta({-40, 60});
        rt.SetAnchoredPosition({0, -20.0f - 64.0f * r});
        row.AddComponent<engine::ui::Image>();
        row.AddComponent<engine::ui::Button>();
        elements.push_back(&rt);
      }
    }
    for (engine::ui::RectTransform* rt : elements) rt->worldCorners();
    world.Frame(1.0f / 60);
  }
  void ReadAll() {
    for (engine::ui::RectTransform* rt : elements) benchmark::DoNotOptimize(rt->rect());
  }
  engine::World world;
  engine::ui::Canvas* canvas = nullptr;
  std::vector<engine::ui::RectTransform*> elements;
};

// The first row of the first panel: nine panels above it are walked before it is found.
void BM_PointerClickThrough300Elements(benchmark::State& state) {
  Canvas300 c;
  engine::ui::EventSystem& events = engine::ui::EventSystem::Of(c.world);
  const engine::Vec2 at = c.canvas->CanvasToScreen({540, 1920 - 20 - 30});
  int clicks = 0;
  c.world.Find("Panel0")->Find("Row0")->GetComponent<engine::ui::Button>()->onClick.AddListener([&] { ++clicks; });
  // Panels 1..9 cover it: hide their rows' images from pointers so the click reaches panel 0.
  for (int p = 1; p < 10; ++p) {
    engine::SceneObject* panel = c.world.Find("Panel" + std::to_string(p));
    panel->GetComponent<engine::ui::Image>()->SetRaycastTarget(false);
    for (std::size_t r = 0; r < panel->childCount(); ++r)
      panel->child(r)->GetComponent<engine::ui::Image>()->SetRaycastTarget(false);
  }
  for (auto _ : state) {
    events.Dispatch({engine::PointerPhase::Down, at});
    events.Dispatch({engine::PointerPhase::Up, at});
  }
  if (clicks != static_cast<int>(state.iterations())) state.SkipWithError("the click did not arrive");
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PointerClickThrough300Elements);

void BM_RaycastThrough300ElementsToNothing(benchmark::State& state) {
  Canvas300 c;
  engine::ui::EventSystem& events = engine::ui::EventSystem::Of(c.world);
  c.world.Find("Panel0")->GetComponent<engine::ui::Image>()->SetRaycastTarget(false);
  for (int p = 1; p < 10; ++p)
    c.world.Find("Panel" + std::to_string(p))->GetComponent<engine::ui::Image>()->SetRaycastTarget(false);
  const engine::Vec2 at{5, 1915};  // beside every row
  for (auto _ : state) benchmark::DoNotOptimize(events.Raycast(at));
}
BENCHMARK(BM_RaycastThrough300ElementsToNothing);

// What a frame's layout pass and a renderer's reads cost when nothing moved.
void BM_LayoutOfAnUnchangedCanvas(benchmark::State& state) {
  Canvas300 c;
  engine::ui::UiContext& ui = engine::ui::UiContext::Of(c.world);
  const auto before = ui.rectResolves();
  for (auto _ : state) {
    c.canvas->ResolveLayout();
    c.ReadAll();
  }
  state.counters["resolves"] = static_cast<double>(ui.rectResolves() - before);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.elements.size()));
}
BENCHMARK(BM_LayoutOfAnUnchangedCanvas);

// For comparison: the same pass after the screen changed, when every rectangle resolves.
void BM_LayoutAfterTheScreenChanged(benchmark::State& state) {
  Canvas300 c;
  int flip = 0;
  for (auto _ : state) {
    c.world.platform().screen = (++flip % 2) ? engine::ScreenSize{1080, 2400} : engine::ScreenSize{1080, 1920};
    c.canvas->Refresh();
    c.canvas->ResolveLayout();
    c.ReadAll();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.elements.size()));
}
BENCHMARK(BM_LayoutAfterTheScreenChanged);

// A whole idle frame of a World holding the 300-element canvas.
void BM_IdleFrameOf300ElementCanvas(benchmark::State& state) {
  Canvas300 c;
  engine::ui::UiContext& ui = engine::ui::UiContext::Of(c.world);
  const auto before = ui.rectResolves();
  for (auto _ : state) c.world.Frame(1.0f / 60);
  state.counters["resolves"] = static_cast<double>(ui.rectResolves() - before);
}
BENCHMARK(BM_IdleFrameOf300ElementCanvas);

// A label of nothing but '<' (no '>' anywhere, or one at the very end): each character is read
// once, so the time grows with the length, not with its square.
void BM_RichTextOfOpenBrackets(benchmark::State& state) {
  std::string text(static_cast<std::size_t>(state.range(0)), '<');
  if (state.range(1)) text.back() = '>';
  for (auto _ : state) benchmark::DoNotOptimize(engine::ui::ParseRichText(text, 14, {}));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RichTextOfOpenBrackets)
    ->ArgsProduct({benchmark::CreateRange(1 << 16, 1 << 22, 4), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
