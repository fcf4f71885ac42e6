/*
 * Checks the arithmetic of a scrolling list that shows many elements through a limited number of
 * item objects. Each table row gives a geometry and a scroll position, and one parameterized test
 * works out the sizes, counts, indices, position and progress from them. Results are chained as
 * they go: the content size feeds the item position, and the first index and object count feed the
 * progress. A separate test covers a direction that is neither vertical nor horizontal.
 */
#include "orvane/ui/list_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace Orvane::ListLayoutTest {

using engine::Vec2;

// Rows fill this by position, so the field order must match the table. The geometry inside reads
// direction, alignment, view size, item size, spacing, element count.
struct LayoutCase {
  const char* name;
  ListGeometry g;
  // Scrolling on raises y in a vertical list but lowers x in a horizontal one, hence the negative
  // x in the horizontal rows.
  Vec2 contentPos;  // the content's anchored position (the scroll)
  Vec2 contentSize;
  // The view length over the pitch (item size plus spacing), rounded up, plus one for the item
  // that is partly scrolled out: 1000 / 250 gives 4 + 1 = 5.
  int maxShow;
  // Whole pitches scrolled past: 800 / 250 = 3.2 gives 3. An offset before the start gives 0, and
  // so does one that reaches the count: with 50 items of 100, 4999 gives 49 but 5000 gives 0.
  int start;
  // No more than the elements left from the first index on: 50 - 49 = 1, though 11 objects are
  // available.
  int shown;
  int item;  // a data index, and where it sits
  // Measured from the content's centre to the item's centre, with y upwards. For a content 4090
  // high, item 0 sits at 2045 - 100 in a 200 high row; each later one is a pitch further.
  Vec2 itemPos;
  // In the rows with more elements than objects this is (start + 1) / (count - maxShow + 2), held
  // to 1: start 2 of 50 with 11 objects gives 3 / 41, and start 49 would give 50 / 41, so 1.
  float progress;
};

// Makes a failure print the row's name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

class ListLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ListLayoutTest, Arithmetic) {
  const LayoutCase& c = GetParam();
  const Vec2 size = ListLayout::ContentSize(c.g);
  EXPECT_FLOAT_EQ(size.x, c.contentSize.x);
  EXPECT_FLOAT_EQ(size.y, c.contentSize.y);
  const int m = ListLayout::MaxShowItemNum(c.g);
  EXPECT_EQ(m, c.maxShow);
  const int s = ListLayout::StartIndex(c.g, c.contentPos);
  EXPECT_EQ(s, c.start);
  // Takes the computed first index, not the expected one, so a wrong start shows up here and in
  // the progress too.
  EXPECT_EQ(ListLayout::ShownCount(c.g, s), c.shown);
  const Vec2 at = ListLayout::ItemAnchorPos(c.g, c.item, size);
  EXPECT_FLOAT_EQ(at.x, c.itemPos.x);
  EXPECT_FLOAT_EQ(at.y, c.itemPos.y);
  EXPECT_FLOAT_EQ(ListLayout::Progress(s, c.g.count, m), c.progress);
}

constexpr Direction V = Direction::Vertical;
constexpr Direction H = Direction::Horizontal;

const LayoutCase kCases[] = {
    // View 1000 high, items 200 high 10 apart: ceil(1000 / 210) + 1 = 6 objects.
    {"VerticalSlotsFitTheViewPlusOne",
     {V, Alignment::Mid, {500, 1000}, {500, 200}, {0, 10}, 20},
     {0, 0},
     {500, 20 * 200 + 19 * 10},
     6,
     0,
     6,
     0,
     {0, 2095 - 100},
     1.0f / 16},
    // 50 items 100 high, no gap: content 5000; scrolled by 250, element 2 is first, at H/2 - 50 - 200.
    {"VerticalScrolledByTwoAndAHalfItems",
     {V, Alignment::Mid, {300, 1000}, {300, 100}, {0, 0}, 50},
     {0, 250},
     {300, 5000},
     11,
     2,
     11,
     2,
     {0, 2500 - 50 - 200},
     3.0f / 41},
    {"VerticalLeftAlignedItemsTouchTheLeftEdge",
     {V, Alignment::Left, {600, 1000}, {200, 100}, {0, 20}, 5},
     {0, 0},
     {600, 5 * 100 + 4 * 20},
     10,
     0,
     5,
     1,
     {-200, 290 - 50 - 120},
     1},
    {"VerticalRightAlignedItemsTouchTheRightEdge",
     {V, Alignment::Right, {600, 1000}, {200, 100}, {0, 20}, 5},
     {0, 0},
     {600, 580},
     10,
     0,
     5,
     0,
     {200, 240},
     1},
    {"VerticalTopAlignmentIsTheCentre",
     {V, Alignment::Top, {600, 1000}, {200, 100}, {0, 20}, 5},
     {0, 0},
     {600, 580},
     10,
     0,
     5,
     0,
     {0, 240},
     1},
    // Horizontal: the content moves left as the list scrolls.
    {"HorizontalScrolledLeft",
     {H, Alignment::Mid, {1000, 300}, {200, 300}, {50, 0}, 30},
     {-800, 0},
     {30 * 200 + 29 * 50, 300},
     5,
     3,
     5,
     3,
     {100 - 3725 + 3 * 250, 0},
     4.0f / 27},
    {"HorizontalScrolledRightIsStillTheStart",
     {H, Alignment::Mid, {1000, 300}, {200, 300}, {50, 0}, 30},
     {800, 0},
     {7450, 300},
     5,
     0,
     5,
     0,
     {100 - 3725, 0},
     1.0f / 27},
    {"HorizontalTopSitsAgainstTheLowerEdge",
     {H, Alignment::Top, {1000, 500}, {200, 300}, {50, 0}, 3},
     {0, 0},
     {700, 500},
     5,
     0,
     3,
     2,
     {100 - 350 + 500, -100},
     1},
    {"HorizontalBottomSitsAgainstTheUpperEdge",
     {H, Alignment::Bottom, {1000, 500}, {200, 300}, {50, 0}, 3},
     {0, 0},
     {700, 500},
     5,
     0,
     3,
     0,
     {-250, 100},
     1},
    {"HorizontalLeftAlignmentIsTheCentre",
     {H, Alignment::Left, {1000, 500}, {200, 300}, {50, 0}, 3},
     {0, 0},
     {700, 500},
     5,
     0,
     3,
     0,
     {-250, 0},
     1},
    // Three elements in a view that fits six: three objects in use.
    {"FewerElementsThanSlots",
     {V, Alignment::Mid, {300, 1000}, {300, 200}, {0, 0}, 3},
     {0, 0},
     {300, 600},
     6,
     0,
     3,
     0,
     {0, 200},
     1},
    {"EmptyListHasNoLengthAndFullProgress",
     {V, Alignment::Mid, {300, 1000}, {300, 200}, {0, 10}, 0},
     {0, 0},
     {300, 0},
     6,
     0,
     0,
     0,
     {0, -100},
     1},
    {"PulledBeyondTheTopIsTheStart",
     {V, Alignment::Mid, {300, 1000}, {300, 100}, {0, 0}, 50},
     {0, -180},
     {300, 5000},
     11,
     0,
     11,
     0,
     {0, 2450},
     1.0f / 41},
    {"AnOffsetThatWouldReachTheCountIsTheStart",
     {V, Alignment::Mid, {300, 1000}, {300, 100}, {0, 0}, 50},
     {0, 5000},
     {300, 5000},
     11,
     0,
     11,
     0,
     {0, 2450},
     1.0f / 41},
    {"TheLastStartIndexBeforeTheCount",
     {V, Alignment::Mid, {300, 1000}, {300, 100}, {0, 0}, 50},
     {0, 4999},
     {300, 5000},
     11,
     49,
     1,
     49,
     {0, 2450 - 4900},
     1},
    // Mends: a pitch that is not above 0 gives no slots instead of dividing by zero.
    {"ZeroItemSizeAndSpacingGivesNoSlots",
     {V, Alignment::Mid, {300, 1000}, {300, 0}, {0, 0}, 10},
     {0, 300},
     {300, 0},
     0,
     0,
     0,
     0,
     {0, 0},
     1.0f / 12},
    {"SpacingThatCancelsTheItemSizeGivesNoSlots",
     {H, Alignment::Mid, {1000, 300}, {100, 300}, {-100, 0}, 10},
     {-500, 0},
     {1000 - 900, 300},
     0,
     0,
     0,
     1,
     {50 - 50, 0},
     1.0f / 12},
    // A tiny pitch: slot counts stay in range.
    {"ATinyPitchDoesNotOverflow",
     {V, Alignment::Mid, {300, 3e38f}, {300, 1e-30f}, {0, 0}, 2},
     {0, 0},
     {300, 2e-30f},
     std::numeric_limits<int>::max(),
     0,
     2,
     0,
     {0, 5e-31f},
     1},
};

// The row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ListLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// The cast makes a value outside the two directions used above. It must fall through to harmless
// answers: the view's own size, no objects, and a start of 0 whichever way it is scrolled.
TEST(ListLayoutOtherDirection, AnotherDirectionKeepsTheViewSizeAndShowsNothing) {
  ListGeometry g{static_cast<Direction>(7), Alignment::Right, {300, 400}, {100, 100}, {10, 10}, 5};
  const Vec2 size = ListLayout::ContentSize(g);
  EXPECT_FLOAT_EQ(size.x, 300);
  EXPECT_FLOAT_EQ(size.y, 400);
  EXPECT_EQ(ListLayout::MaxShowItemNum(g), 0);
  EXPECT_EQ(ListLayout::StartIndex(g, {-500, 500}), 0);
  // Laid out as a vertical list would be.
  const Vec2 at = ListLayout::ItemAnchorPos(g, 1, size);
  // Right alignment gives (300 - 100) / 2 = 100 across. Down, item 0 is at 200 - 50 = 150 and item
  // 1 one pitch of 110 lower.
  EXPECT_FLOAT_EQ(at.x, 100);
  EXPECT_FLOAT_EQ(at.y, 150 - 110);
}

}  // namespace Orvane::ListLayoutTest
