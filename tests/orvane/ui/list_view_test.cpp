// The list view on a real scroll view: slots made, recycled and bound, as a table; data
// changes, scrolling, the click overlay and the set-up.
#include "orvane/ui/list_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gestures.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "orvane/register.h"
#include "orvane/ui/data_adapter.h"
#include "tests/support/temp_assets.h"

namespace Orvane::ListViewTest {

constexpr float kFrame = 1.0f / 60.0f;
using engine::Vec2;

/// An item that keeps the element it shows and counts its bindings.
class TestRow : public UIListViewItem {
 public:
  bool click = false;  // authored: wants the click overlay
  // Stays -1 until an int element is bound, so an untouched slot can't pass for one that shows
  // element 0.
  int value = -1;
  // Rises with every SetData call, which lets a test tell a slot that was bound again from one
  // left alone with the same value.
  int binds = 0;
  void SetData(const ItemData& o) override {
    ++binds;
    // As<int>() gives null when the data holds another type; the row then takes -1 instead of
    // dereferencing it.
    const int* v = o.As<int>();
    value = v ? *v : -1;
  }
  bool NeedClickEvent() override { return click; }
};

/// A list view that records its progress.
class TestListView : public UIListView {
 public:
  // Kept in call order, so a test can tell that no refresh has run yet (empty) from a refresh that
  // reported 1.
  std::vector<float> progress;
  void OnProgress(float p) override { progress.push_back(p); }
};

using Adapter = DataAdapter<int>;

// Element i has the value i, so a slot's value is also the index it shows; the table test relies
// on this when it expects `firstValue + i`. The list is shared because the adapter holds on to it
// and does not copy it. With n = 0 the result is an empty list, not null.
std::shared_ptr<std::vector<int>> Numbers(int n) {
  auto list = std::make_shared<std::vector<int>>();
  for (int i = 0; i < n; ++i) list->push_back(i);
  return list;
}

class ListViewTest : public ::testing::Test {
 protected:
  // The item type has to be registered before a test loads a template that uses it, and the canvas
  // has to exist before MakeList puts a list under it.
  ListViewTest() : world({.assetRoots = {ORVANE_FIXTURES "/panels"}, .dataDir = data.root()}) {
    RegisterTypes(world.types());
    world.types().Register<TestRow>("TestRow").Inherits<UIListViewItem>(world.types()).Field("click", &TestRow::click);
    canvas = &world.CreateObject("Canvas");
    canvas->SetTag("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
  }

  /// A list view of `view` size centred on the canvas, on a scroll view without inertia.
  TestListView& MakeList(Direction direction, Alignment alignment, Vec2 view, Vec2 spacing, bool mask = false) {
    engine::SceneObject& o = world.CreateObject("List", canvas);
    auto& rect = o.AddComponent<engine::ui::RectTransform>();
    rect.SetSizeDelta(view);
    o.AddComponent<engine::ui::Image>();
    auto& scroll = o.AddComponent<engine::ui::ScrollRect>();
    // With inertia the content could drift on after a move, and the positions checked in the frame
    // after it would no longer be exact.
    scroll.inertia = false;
    scroll.movementType = engine::ui::MovementType::Clamped;
    auto& list = o.AddComponent<TestListView>();
    // Only fields are set here; the content, the scroll axes and the slots come with SetAdapter,
    // so the fields have to be right before that call.
    list.direction = direction;
    list.alignment = alignment;
    list.spacing = spacing;
    list.needMask = mask;
    return list;
  }
  // `item` is only the last part of the path: "Row" stands for Prefabs/UI/Item/Row. A test that
  // changes the data later keeps the returned pointer to do so.
  std::shared_ptr<Adapter> MakeAdapter(const char* item, int count) {
    return std::make_shared<Adapter>(std::string("Prefabs/UI/Item/") + item, Numbers(count));
  }

  // Keeps the positions of Items(): an empty reference becomes a null entry, so index i means the
  // same slot in both.
  static std::vector<TestRow*> Slots(const UIListView& list) {
    std::vector<TestRow*> out;
    for (const auto& r : list.Items()) out.push_back(r ? r->GetComponent<TestRow>() : nullptr);
    return out;
  }
  static int ActiveSlots(const UIListView& list) {
    int n = 0;
    // Adds 1 for a live, active slot; an empty reference stops at `r` and adds 0.
    for (const auto& r : list.Items()) n += r && r->activeSelf();
    return n;
  }
  /// Scrolls by moving the content as the scroll view does, then lets a frame pass.
  void ScrollTo(UIListView& list, Vec2 contentPos) {
    // The content hangs from its top left corner, so a vertical list scrolls with a positive y and
    // a horizontal one with a negative x: {0, 250} is 250 down, {-250, 0} is 250 along.
    list.Content()->SetAnchoredPosition(contentPos);
    world.Frame(kFrame);
  }

  // `data` has to stay above `world`: members are built in the order of declaration, and the
  // world's options read data.root().
  testsupport::TempAssets data;
  engine::World world;
  engine::SceneObject* canvas = nullptr;
};

// ---- the table ---------------------------------------------------------------------------

struct ListCase {
  const char* name;
  Direction direction;
  Alignment alignment;
  Vec2 view;
  const char* item;
  Vec2 spacing;
  int count;
  std::optional<Vec2> scroll;  // the content's anchored position after set-up
  // One more than it takes to fill the view, when there are enough elements: a height of 1000 at
  // 100 a row gives 10 + 1 = 11. With a spacing of 20 the step is 120, 1000 / 120 rounds up to 9,
  // and 10 slots are made. Three elements need just three, and an item without a size gives none.
  int slots;                   // objects made
  // Lower than `slots` near the end: scrolled by 4000 at 100 a row the list starts at element 40,
  // which leaves elements 40 to 49 for ten slots, and the eleventh is inactive.
  int active;                  // in use
  // The scroll distance divided by item size plus spacing, rounded down: 250 / 120 gives 2. With
  // -1 the position check is skipped too.
  int firstValue;              // slot 0's element (-1: no slot)
  // Counted from the centre of the content. Fifty rows of 100 make 5000, so the first row sits at
  // 2500 - 50 = 2450, and a list that starts at element 2 has its slot 0 two steps lower, at 2250.
  Vec2 firstPos;               // slot 0's anchored position
  // Spacing counts between items only: 50 rows of 100 with 49 gaps of 20 make 5000 + 980 = 5980,
  // and 30 columns of 100 with 29 gaps make 3580. The other axis keeps the view's size. Not
  // checked when `count` is 0.
  Vec2 contentSize;
};

// GoogleTest prints a parameter it has no operator for as raw bytes; this makes a failure name its
// case.
std::ostream& operator<<(std::ostream& out, const ListCase& c) { return out << c.name; }

class ListViewTableTest : public ListViewTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListViewTableTest, SlotsAndPlaces) {
  const ListCase& c = GetParam();
  TestListView& list = MakeList(c.direction, c.alignment, c.view, c.spacing);
  list.SetAdapter(MakeAdapter(c.item, c.count));
  world.Frame(kFrame);
  // Scrolled only after the first screen is laid out, so these cases test slots that are bound
  // again and not a first layout at an offset.
  if (c.scroll) ScrollTo(list, *c.scroll);

  EXPECT_EQ(static_cast<int>(list.Items().size()), c.slots);
  EXPECT_EQ(ActiveSlots(list), c.active);
  const std::vector<TestRow*> slots = Slots(list);
  // Just the slots in use are compared; a hidden one may still hold the element it showed last.
  for (int i = 0; i < c.active; ++i) {
    // The next line dereferences the slot, so a missing row has to end the test here.
    ASSERT_NE(slots[static_cast<std::size_t>(i)], nullptr);
    EXPECT_EQ(slots[static_cast<std::size_t>(i)]->value, c.firstValue + i) << "slot " << i;
  }
  // Without a slot Items() is empty, and [0] would be out of range.
  if (c.firstValue >= 0) {
    const engine::ui::RectTransform& first = *engine::ui::RectTransform::Of(*list.Items()[0]);
    EXPECT_FLOAT_EQ(first.anchoredPosition().x, c.firstPos.x);
    EXPECT_FLOAT_EQ(first.anchoredPosition().y, c.firstPos.y);
    // The centre anchor is what makes `firstPos` a distance from the middle of the content.
    EXPECT_EQ(first.anchorMin(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(first.object().parent(), &list.Content()->object());
  }
  if (c.count > 0) {
    EXPECT_FLOAT_EQ(list.Content()->sizeDelta().x, c.contentSize.x);
    EXPECT_FLOAT_EQ(list.Content()->sizeDelta().y, c.contentSize.y);
  }
}

constexpr Direction V = Direction::Vertical;
constexpr Direction H = Direction::Horizontal;

// The values are positional, in the order of ListCase's fields. A Row measures 600 by 100 and a
// Column 100 by 300, which the sums below start from. In the horizontal cases the step is 100 + 20
// = 120 and half the content is 1790, so element 0 lies at x = 50 - 1790 and element 2 at 240
// more. Some positions are written as sums to show these parts.
const ListCase kCases[] = {
    {"VerticalFirstScreen",
     V,
     Alignment::Mid,
     {600, 1000},
     "Row",
     {0, 0},
     50,
     std::nullopt,
     11,
     11,
     0,
     {0, 2450},
     {600, 5000}},
    // Scrolled by two and a half rows: the same eleven objects now show elements 2 to 12.
    {"VerticalScrolledRecyclesTheSameSlots",
     V,
     Alignment::Mid,
     {600, 1000},
     "Row",
     {0, 0},
     50,
     Vec2{0, 250},
     11,
     11,
     2,
     {0, 2450 - 200},
     {600, 5000}},
    {"VerticalWithSpacing",
     V,
     Alignment::Mid,
     {600, 1000},
     "Row",
     {0, 20},
     50,
     Vec2{0, 250},
     10,
     10,
     2,
     {0, 2990 - 50 - 240},
     {600, 5980}},
    {"VerticalNearTheEnd",
     V,
     Alignment::Mid,
     {600, 1000},
     "Row",
     {0, 0},
     50,
     Vec2{0, 4000},
     11,
     10,
     40,
     {0, 2450 - 4000},
     {600, 5000}},
    {"HorizontalTopAlignedScrolledLeft",
     H,
     Alignment::Top,
     {1000, 400},
     "Column",
     {20, 0},
     30,
     Vec2{-250, 0},
     10,
     10,
     2,
     {50 - 1790 + 240, -50},
     {3580, 400}},
    {"HorizontalBottomAligned",
     H,
     Alignment::Bottom,
     {1000, 400},
     "Column",
     {20, 0},
     30,
     std::nullopt,
     10,
     10,
     0,
     {50 - 1790, 50},
     {3580, 400}},
    {"FewerElementsThanTheViewHolds",
     V,
     Alignment::Mid,
     {600, 1000},
     "Row",
     {0, 0},
     3,
     std::nullopt,
     3,
     3,
     0,
     {0, 100},
     {600, 300}},
    {"AnEmptyListMakesNoSlot", V, Alignment::Mid, {600, 1000}, "Row", {0, 0}, 0, std::nullopt, 0, 0, -1, {}, {}},
    // Mend: an item with no height and no spacing gives no slots instead of dividing by zero.
    {"AZeroItemSizeMakesNoSlot",
     V,
     Alignment::Mid,
     {600, 1000},
     "FlatRow",
     {0, 0},
     10,
     Vec2{0, 300},
     0,
     0,
     -1,
     {},
     {600, 0}},
    {"AnItemTemplateWithoutARectTransformHasNoSizeAndMakesNoSlot",
     V,
     Alignment::Mid,
     {600, 1000},
     "BareRow",
     {0, 0},
     30,
     std::nullopt,
     0,
     0,
     -1,
     {},
     {600, 0}},
    {"AMissingTemplateMakesNoSlot",
     V,
     Alignment::Mid,
     {600, 1000},
     "NoSuchRow",
     {0, 0},
     10,
     std::nullopt,
     0,
     0,
     -1,
     {},
     {600, 0}},
};

// GoogleTest builds the test name from this string, so each case name has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ListViewTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

// ---- behaviour ---------------------------------------------------------------------------

TEST_F(ListViewTest, ScrollingWithinOneStartIndexMovesNothingAndANewIndexRebindsEverySlot) {
  TestListView& list = MakeList(V, Alignment::Mid, {600, 1000}, {0, 0});
  list.SetAdapter(MakeAdapter("Row", 50));
  world.Frame(kFrame);
  const std::vector<TestRow*> slots = Slots(list);
  ASSERT_EQ(slots.size(), 11u);
  // SetAdapter and the frame after it bind each slot once between them, not twice.
  for (TestRow* r : slots) EXPECT_EQ(r->binds, 1);

  ScrollTo(list, {0, 60});  // still index 0
  for (TestRow* r : slots) EXPECT_EQ(r->binds, 1);
  EXPECT_EQ(slots[0]->object().name(), "0") << "a slot is named after the element it shows";
  EXPECT_EQ(slots[10]->object().name(), "10");
  // 120 / 100 moves the start index to 1, and all eleven slots are bound again, though ten of the
  // elements were already on show. Slots keep their order: slot 0 goes from element 0 to 1, slot
  // 10 from 10 to 11.
  ScrollTo(list, {0, 120});
  for (TestRow* r : slots) EXPECT_EQ(r->binds, 2);
  EXPECT_EQ(slots[0]->value, 1);
  EXPECT_EQ(slots[0]->object().name(), "1");
  EXPECT_EQ(slots[10]->object().name(), "11");
  // 150 still starts at index 1, so the counts stay at 2.
  ScrollTo(list, {0, 150});
  for (TestRow* r : slots) EXPECT_EQ(r->binds, 2);
  EXPECT_EQ(Slots(list), slots) << "the same objects all along";
}

TEST_F(ListViewTest, DataChangesRedrawAndSurplusSlotsAreOnlyHidden) {
  TestListView& list = MakeList(V, Alignment::Mid, {600, 1000}, {0, 0});
  // The test keeps the adapter to change its data; each change below reaches the list at once, so
  // no frame is needed before the checks.
  auto adapter = MakeAdapter("Row", 3);
  list.SetAdapter(adapter);
  // Slots are made inside SetAdapter, without waiting for a frame.
  ASSERT_EQ(list.Items().size(), 3u);

  adapter->Replace(Numbers(1));
  EXPECT_EQ(list.Items().size(), 3u);
  EXPECT_EQ(ActiveSlots(list), 1);
  EXPECT_FALSE(list.Items()[1]->activeSelf());
  EXPECT_FALSE(list.Items()[2]->activeSelf());

  // The list is now 0, 7, 8, and the two hidden objects come back into use.
  adapter->Add({7, 8});
  EXPECT_EQ(ActiveSlots(list), 3);
  EXPECT_EQ(Slots(list)[2]->value, 8);
  // Now 42, 0, 7, 8: a fourth slot is in use, the old last element moves on to it, and the content
  // grows to 4 * 100.
  adapter->Insert(0, 42);
  EXPECT_EQ(ActiveSlots(list), 4);
  EXPECT_EQ(Slots(list)[0]->value, 42);
  EXPECT_EQ(Slots(list)[3]->value, 8);
  EXPECT_FLOAT_EQ(list.Content()->sizeDelta().y, 400);

  // The list is held, not copied: a change to it shows at the next notification.
  (*adapter->datas)[1] = 5;
  // The count is taken first, since only the difference shows that this one notification bound the
  // slot.
  const int before = Slots(list)[0]->binds;
  adapter->NotifyDataChanged();
  EXPECT_EQ(Slots(list)[1]->value, 5);
  EXPECT_EQ(Slots(list)[0]->binds, before + 1) << "every visible slot is bound again";

  // A null list counts as an empty one: the slots are hidden and the content shrinks to nothing.
  adapter->Replace(nullptr);
  EXPECT_EQ(ActiveSlots(list), 0);
  EXPECT_FLOAT_EQ(list.Content()->sizeDelta().y, 0);
  // Destruction takes effect in a frame, so one has to pass before the references can prove that
  // the slots survived.
  world.Frame(kFrame);
  EXPECT_EQ(list.Items().size(), 4u) << "slots are never destroyed";
  for (const auto& r : list.Items()) EXPECT_TRUE(r);
}

TEST_F(ListViewTest, AnEmptyAdapterDrawsNothingUntilItsDataChanges) {
  TestListView& list = MakeList(V, Alignment::Mid, {600, 1000}, {0, 0});
  // Built without a list, so GetCount() and GetItem() have to answer with 0 and an empty item.
  auto adapter = std::make_shared<Adapter>("Prefabs/UI/Item/Row");
  EXPECT_EQ(adapter->GetCount(), 0);
  EXPECT_TRUE(adapter->GetItem(0).empty());
  list.SetAdapter(adapter);
  EXPECT_TRUE(list.initialized());
  EXPECT_TRUE(list.progress.empty()) << "no refresh yet";
  // Replacing no list with an empty one still notifies, though the count stays 0.
  adapter->Replace(std::make_shared<std::vector<int>>());
  ASSERT_EQ(list.progress.size(), 1u);
  EXPECT_FLOAT_EQ(list.progress.back(), 1) << "an empty list is all the way through";
  // Twenty rows need the usual 11 slots. The progress at the top of the list is 1/11, not 0.
  adapter->Replace(Numbers(20));
  EXPECT_EQ(ActiveSlots(list), 11);
  EXPECT_FLOAT_EQ(list.progress.back(), 1.0f / 11);
}

TEST_F(ListViewTest, SetUpMakesTheContentAndTakesTheViewOnce) {
  TestListView& list = MakeList(H, Alignment::Mid, {1000, 400}, {0, 0}, true);
  engine::ui::ScrollRect& scroll = *list.GetComponent<engine::ui::ScrollRect>();
  list.SetAdapter(MakeAdapter("Column", 5));
  // MakeList leaves the scroll axes alone; set-up turns on the one that matches `direction` and
  // turns the other off.
  EXPECT_TRUE(scroll.horizontal);
  EXPECT_FALSE(scroll.vertical);
  ASSERT_NE(list.Content(), nullptr);
  EXPECT_EQ(scroll.content(), list.Content());
  EXPECT_EQ(list.Content()->object().name(), "content");
  // With the pivot and both anchors at the top left corner, growing the content leaves the start
  // of the list in place.
  EXPECT_EQ(list.Content()->pivot(), (Vec2{0, 1}));
  EXPECT_EQ(list.Content()->anchorMin(), (Vec2{0, 1}));
  EXPECT_EQ(list.Content()->anchorMax(), (Vec2{0, 1}));
  EXPECT_EQ(list.object().GetComponents<engine::ui::Image>().size(), 1u) << "the authored image is kept";
  EXPECT_NE(list.GetComponent<engine::ui::Mask>(), nullptr);

  // The view's size is taken at set-up only.
  engine::ui::RectTransform::Of(list.object())->SetSizeDelta({2000, 400});
  // The wider view is ignored: 1000 / 100 + 1 = 11, where 2000 would give 21. The second adapter
  // also uses the content made for the first.
  list.SetAdapter(MakeAdapter("Column", 50));
  EXPECT_EQ(list.GetMaxShowItemNum(), 11);
  EXPECT_EQ(list.object().childCount(), 1u) << "one content";
}

TEST_F(ListViewTest, AMaskIsAddedWithANearlyTransparentImage) {
  engine::SceneObject& o = world.CreateObject("Bare", canvas);
  o.AddComponent<engine::ui::RectTransform>().SetSizeDelta({600, 1000});
  // Unlike MakeList, this adds no Image, so the mask's set-up has to make one itself.
  o.AddComponent<engine::ui::ScrollRect>();
  auto& list = o.AddComponent<UIListView>();
  list.needMask = true;
  list.SetAdapter(MakeAdapter("Row", 2));
  const engine::ui::Image* image = o.GetComponent<engine::ui::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->color(), (engine::Color{0, 0, 0, 5.0f / 255}));
  EXPECT_NE(o.GetComponent<engine::ui::Mask>(), nullptr);
}

TEST_F(ListViewTest, AListViewWithoutAScrollViewIsLoggedAndStillLaysOut) {
  engine::SceneObject& o = world.CreateObject("NoScroll", canvas);
  o.AddComponent<engine::ui::RectTransform>().SetSizeDelta({600, 1000});
  auto& list = o.AddComponent<UIListView>();
  // Has to exist before SetAdapter, where set-up looks for the scroll view and logs its absence.
  engine::LogCapture logs;
  list.SetAdapter(MakeAdapter("Row", 4));
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "has no ScrollRect"), 1u);
  // The layout needs only the object's own rectangle, so four elements still get their four rows.
  EXPECT_EQ(list.Items().size(), 4u);
}

TEST_F(ListViewTest, AClickOnAnItemWithTheOverlayReachesTheAdaptersListener) {
  TestListView& list = MakeList(V, Alignment::Mid, {600, 1000}, {0, 0});
  auto adapter = MakeAdapter("ClickRow", 50);
  std::vector<std::pair<int, int>> clicked;
  // Both parts are recorded, since the listener is given the index and the element separately. The
  // dereference relies on the adapter holding ints.
  adapter->SetItemClickListener([&](int index, const ItemData& item) { clicked.emplace_back(index, *item.As<int>()); });
  list.SetAdapter(adapter);
  world.Frame(kFrame);  // the items' first frame makes their overlays
  engine::SceneObject& row = *list.Items()[3];
  engine::SceneObject* overlay = row.Find("item_click_btn");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->siblingIndex(), row.childCount() - 1) << "above the item's own children";
  // It covers the whole row of 600 by 100, so a click anywhere on the row lands on it.
  EXPECT_EQ(engine::ui::RectTransform::Of(*overlay)->size(), (Vec2{600, 100}));

  // The label is hit-tested, but the overlay is over it.
  ASSERT_TRUE(engine::ui::QueueClick(world, *overlay).ok);
  world.Frame(kFrame);
  EXPECT_EQ(clicked, (std::vector<std::pair<int, int>>{{3, 3}}));

  // Scrolled by five rows, the same object shows element 8 and reports that.
  ScrollTo(list, {0, 500});
  // The overlay found before scrolling can be used again, as its row was recycled and not rebuilt:
  // slot 3 with start index 500 / 100 = 5 gives 8.
  ASSERT_TRUE(engine::ui::QueueClick(world, *overlay).ok);
  world.Frame(kFrame);
  ASSERT_EQ(clicked.size(), 2u);
  EXPECT_EQ(clicked[1], (std::pair<int, int>{8, 8}));
}

TEST_F(ListViewTest, AnItemWithoutTheOverlayHandlesClicksWithItsOwnButtons) {
  TestListView& list = MakeList(V, Alignment::Mid, {600, 1000}, {0, 0});
  auto adapter = MakeAdapter("ButtonRow", 5);
  // Counts calls of the adapter's listener, which must stay at 0: without an overlay nothing
  // passes the click on to the adapter.
  int clicks = 0;
  adapter->SetItemClickListener([&](int, const ItemData&) { ++clicks; });
  list.SetAdapter(adapter);
  world.Frame(kFrame);
  engine::SceneObject& row = *list.Items()[0];
  EXPECT_EQ(row.Find("item_click_btn"), nullptr);
  int own = 0;
  // The row's own button gets a separate counter, so the test can tell that the click arrived and
  // who handled it.
  row.Find("Own")->GetComponent<engine::ui::Button>()->onClick.AddListener([&] { ++own; });
  ASSERT_TRUE(engine::ui::QueueClick(world, *row.Find("Own")).ok);
  world.Frame(kFrame);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ListViewTest, AnItemClickAfterItsAdapterIsGoneDoesNothing) {
  TestListView& list = MakeList(V, Alignment::Mid, {600, 1000}, {0, 0});
  auto adapter = MakeAdapter("Row", 2);
  int clicks = 0;
  adapter->SetItemClickListener([&](int, const ItemData&) { ++clicks; });
  list.SetAdapter(adapter);
  TestRow* row = Slots(list)[1];
  // Called directly, so neither the event system nor a frame is involved; this first call proves
  // that the listener is reached while the adapter lives.
  row->BtnClick();
  EXPECT_EQ(clicks, 1);
  // The list's reference goes first and the test's own next, which leaves the adapter without an
  // owner. The row outlives it and must neither keep it alive nor call into it.
  list.SetAdapter(nullptr);
  adapter.reset();
  row->BtnClick();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ListViewTest, ADragOnTheScrollViewScrollsTheListThroughTheEventSystem) {
  TestListView& list = MakeList(V, Alignment::Mid, {600, 1000}, {0, 0});
  list.SetAdapter(MakeAdapter("Row", 50));
  world.Frame(kFrame);
  const std::optional<Vec2> centre = engine::ui::ScreenCenter(list.object());
  ASSERT_TRUE(centre);
  // Down, ten moves of 40 and Up each get a frame of their own, so the event system sees a gradual
  // drag of 400 in total and not one jump.
  world.input().QueuePointer({engine::PointerPhase::Down, *centre, 0});
  world.Frame(kFrame);
  for (int i = 1; i <= 10; ++i) {
    world.input().QueuePointer({engine::PointerPhase::Move, {centre->x, centre->y - 40.0f * i}, 0});  // up the screen
    world.Frame(kFrame);
  }
  world.input().QueuePointer({engine::PointerPhase::Up, {centre->x, centre->y - 400}, 0});
  world.Frame(kFrame);
  // The index is only bounded from below: 400 would be four rows at one canvas unit to a pixel,
  // and the check accepts 3 or more. Slot 0 then has to agree with whatever index came out.
  const int start = list.GetStartIndex();
  EXPECT_GE(start, 3);
  EXPECT_EQ(Slots(list)[0]->value, start);
  EXPECT_EQ(list.Items().size(), 11u);
}

TEST(DataAdapterTest, TheItemSizeIsTheTemplateRootsSizeDelta) {
  testsupport::TempAssets data;
  // The adapter is given a path and no world, so the world that supplies the asset root has to be
  // up before one is built.
  engine::World world({.assetRoots = {ORVANE_FIXTURES "/panels"}, .dataDir = data.root()});
  RegisterTypes(world.types());
  world.types().Register<TestRow>("TestRow").Field("click", &TestRow::click);
  EXPECT_EQ(Adapter("Prefabs/UI/Item/Row").ItemSize(), (Vec2{600, 100}));
  EXPECT_EQ(Adapter("Prefabs/UI/Item/Column").ItemSize(), (Vec2{100, 300}));
  EXPECT_EQ(Adapter("Prefabs/UI/Item/BareRow").ItemSize(), (Vec2{0, 0})) << "no RectTransform";
  engine::LogCapture logs;
  Adapter missing("Prefabs/UI/Item/Nope");
  EXPECT_EQ(missing.ItemSize(), (Vec2{0, 0}));
  EXPECT_EQ(missing.LoadItemGo(), nullptr);
  // Asking for the size and then for the object logs the missing template once, not once per call.
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "Prefabs/UI/Item/Nope"), 1u);
}

TEST(DataAdapterTest, ObserversAreCalledInOrderAndCanBeRemoved) {
  testsupport::TempAssets data;
  engine::World world({.assetRoots = {ORVANE_FIXTURES "/panels"}, .dataDir = data.root()});
  RegisterTypes(world.types());
  world.types().Register<TestRow>("TestRow");
  Adapter adapter("Prefabs/UI/Item/Row");
  std::vector<int> calls;
  // The returned handle is what removes this observer later; the second one's is dropped, as that
  // observer stays to the end.
  const auto first = adapter.AddDataChangeObserver([&] { calls.push_back(1); });
  adapter.AddDataChangeObserver([&] { calls.push_back(2); });
  // The adapter starts without a list, so this insert also has to make one; the result is just 9.
  adapter.Insert(5, 9);  // past the end: appended
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  adapter.RemoveDataChangeObserver(first);
  adapter.Insert(-3, 4);  // before the start: first
  // Only the second observer adds its 2 this time.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(*adapter.datas, (std::vector<int>{4, 9}));
  int index = -1, element = -1;
  adapter.OnItemClick(1);  // no listener: nothing
  adapter.SetItemClickListener([&](int i, const ItemData& item) {
    index = i;
    element = item.As<int>() ? *item.As<int>() : -1;
    // Asking for a type the item doesn't hold gives null, not a converted value.
    EXPECT_EQ(item.As<float>(), nullptr);
  });
  // Index 1 is the 9, because the insert at the front moved it there.
  adapter.OnItemClick(1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(element, 9);
}

}  // namespace Orvane::ListViewTest
