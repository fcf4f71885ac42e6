// The move-only callable timer callbacks are kept in: small targets in place, large ones on the
// heap, std::function's meaning otherwise.
#include "engine/internal/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using engine::InlineFunction;

// Counts its moves and holds a share of `alive` while it exists; `Pad` sets its size.
template <std::size_t Pad>
struct Target {
  // The use count tells how many targets are alive: one for the test's own pointer and one for
  // each target not moved from.
  std::shared_ptr<int> alive;
  int* moves;
  std::array<char, Pad> pad{};
  Target(std::shared_ptr<int> a, int* m) : alive(std::move(a)), moves(m) {}
  // Being noexcept is what lets a small target stay in place; ThrowingMove below shows the other
  // case. The source keeps no share, so a move leaves the use count as it was.
  Target(Target&& o) noexcept : alive(std::move(o.alive)), moves(o.moves), pad(o.pad) { ++*moves; }
  int operator()(int x) { return x + static_cast<int>(alive.use_count()); }
};

template <class T>
void CheckTargetLife(bool inPlace) {
  auto alive = std::make_shared<int>(0);
  int moves = 0;
  {
    InlineFunction<int(int)> f = T(alive, &moves);
    // Building `f` from a temporary may move the target too; those moves are left out by counting
    // from here.
    const int movesMade = moves;
    EXPECT_EQ(alive.use_count(), 2);
    // 1 plus a use count of 2, the test's share and the target's.
    EXPECT_EQ(f(1), 3);
    InlineFunction<int(int)> g = std::move(f);
    EXPECT_FALSE(f);
    EXPECT_EQ(g(1), 3);
    EXPECT_EQ(moves - movesMade, inPlace ? 1 : 0) << (inPlace ? "moved along in place" : "its heap block handed over");
    // `f` was emptied by the move above, so this also tests assignment into an empty function.
    f = std::move(g);
    EXPECT_EQ(alive.use_count(), 2) << "one target, whatever moved";
    f.reset();
    EXPECT_FALSE(f);
    EXPECT_EQ(alive.use_count(), 1) << "released at reset";
    // Filled once more so that the end of the scope has a target to destroy; the reset above
    // already covered the other way out.
    f = T(alive, &moves);
  }
  EXPECT_EQ(alive.use_count(), 1) << "released when destroyed";
}

TEST(InlineFunction, SmallTargetsLiveInPlaceLargeOnesOnTheHeapAndEachIsReleasedOnce) {
  CheckTargetLife<Target<8>>(true);
  CheckTargetLife<Target<200>>(false);
}

struct ThrowingMove {
  std::shared_ptr<int> alive;
  ThrowingMove(std::shared_ptr<int> a) : alive(std::move(a)) {}
  // The body cannot throw in practice; the declaration alone decides. The struct holds just a
  // shared pointer, so its size is not what sends it to the heap.
  ThrowingMove(ThrowingMove&& o) noexcept(false) : alive(std::move(o.alive)) {}
  void operator()() const {}
};

TEST(InlineFunction, ATargetWhoseMoveMayThrowIsKeptOnTheHeap) {
  auto alive = std::make_shared<int>(0);
  InlineFunction<void()> f = ThrowingMove(alive);
  InlineFunction<void()> g = std::move(f);  // noexcept: only the pointer moves
  g();
  g = nullptr;
  EXPECT_EQ(alive.use_count(), 1);
}

TEST(InlineFunction, EmptyLikeStdFunctionAndCallingEmptyThrows) {
  void (*none)() = nullptr;
  // An empty std::function and a null function pointer are objects too: wrapped as targets without
  // a look inside, they would make the result test as full.
  const InlineFunction<void()> empties[] = {InlineFunction<void()>{}, nullptr, std::function<void()>{}, none};
  for (const auto& f : empties) {
    EXPECT_FALSE(f);
    EXPECT_THROW(f(), std::bad_function_call);
  }
  int calls = 0;
  std::function<void()> held = [&] { ++calls; };
  InlineFunction<void()> copy = held;  // a std::function is a target like any other
  copy();
  held();
  // Both callables hold a copy of the lambda, but it captures `calls` by reference, so the two
  // calls add to one counter.
  EXPECT_EQ(calls, 2);
}

TEST(InlineFunction, ArgumentsAndResultsPassThroughAndAThrowingTargetStaysCallable) {
  InlineFunction<std::unique_ptr<int>(std::unique_ptr<int>, const std::string&)> f = [](std::unique_ptr<int> p,
                                                                                        const std::string& s) {
    if (s == "fail") throw std::runtime_error("asked to");
    *p += static_cast<int>(s.size());
    return p;
  };
  // 1 plus the three characters of "abc". The pointer can only be moved, so a copy on the way in
  // or out would not compile.
  EXPECT_EQ(*f(std::make_unique<int>(1), "abc"), 4);
  EXPECT_THROW(f(std::make_unique<int>(1), "fail"), std::runtime_error);
  EXPECT_EQ(*f(std::make_unique<int>(2), "x"), 3);
  int state = 0;
  InlineFunction<int()> counter = [state]() mutable { return ++state; };  // called as non-const
  counter();
  // The lambda's own copy of `state` lives on between calls, going to 1 and then 2; the outer one
  // stays 0.
  EXPECT_EQ(counter(), 2);
}

}  // namespace
