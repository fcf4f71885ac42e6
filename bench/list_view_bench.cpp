#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "orvane/register.h"
#include "orvane/ui/data_adapter.h"
#include "orvane/ui/list_view.h"
#include "tests/support/temp_assets.h"

namespace {

/// A row that shows its number, as the level list's rows show theirs.
class NumberRow : public Orvane::UIListViewItem {
 public:
  void SetData(const Orvane::ItemData& o) override {
    if (const int* n = o.As<int>())
      if (engine::ui::Text* label = object().Find("Label")->GetComponent<engine::ui::Text>())
        label->SetText(std::to_string(*n));
  }
  bool NeedClickEvent() override { return false; }
};

constexpr int kItems = 50;
constexpr float kRow = 100;

// A 600 x 1000 list of 50 rows 100 high: 11 slot objects.
struct List {
  testsupport::TempAssets assets, data;
  std::unique_ptr<engine::World> world;
  Orvane::UIListView* list = nullptr;
  std::shared_ptr<Orvane::DataAdapter<int>> adapter;

  List() {
    assets.Write("Prefabs/UI/Item/NumberRow.prefab", R"({"name": "NumberRow", "components": [
        {"type": "RectTransform", "sizeDelta": [600, 100]}, {"type": "Image"}, {"type": "NumberRow"}],
      "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "fontSize": 40}]}]})");
    world =
        std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = {assets.root()}, .dataDir = data.root()});
    Orvane::RegisterTypes(world->types());
    world->types().Register<NumberRow>("NumberRow");
    engine::SceneObject& canvas = world->CreateObject("Canvas");
    canvas.AddComponent<engine::ui::Canvas>();
    engine::SceneObject& o = world->CreateObject("List", &canvas);
    o.AddComponent<engine::ui::RectTransform>().SetSizeDelta({600, 1000});
    o.AddComponent<engine::ui::Image>();
    o.AddComponent<engine::ui::ScrollRect>();
    list = &o.AddComponent<Orvane::UIListView>();
    auto numbers = std::make_shared<std::vector<int>>();
    for (int i = 0; i < kItems; ++i) numbers->push_back(i);
    adapter = std::make_shared<Orvane::DataAdapter<int>>("Prefabs/UI/Item/NumberRow", numbers);
    list->SetAdapter(adapter);
    world->Frame(1.0f / 60);
  }
};

// One scroll step to the next row: the start index changes, and the 11 slots are placed and
// bound again (no object is made or destroyed).
void BM_ListViewScrollStepWithRecycling(benchmark::State& state) {
  List l;
  engine::ui::RectTransform* content = l.list->Content();
  int row = 0;
  for (auto _ : state) {
    row = (row + 1) % (kItems - 10);
    content->SetAnchoredPosition({0, row * kRow + 10});
    l.list->OnValueChanged({});
  }
  if (l.list->Items().size() != 11) state.SkipWithError("the slots were not recycled");
}
BENCHMARK(BM_ListViewScrollStepWithRecycling);

// A scroll step that stays within one row: nothing but the start index is computed.
void BM_ListViewScrollStepWithinARow(benchmark::State& state) {
  List l;
  engine::ui::RectTransform* content = l.list->Content();
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 90;
    content->SetAnchoredPosition({0, static_cast<float>(step)});
    l.list->OnValueChanged({});
  }
}
BENCHMARK(BM_ListViewScrollStepWithinARow);

}  // namespace
