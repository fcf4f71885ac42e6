// The pool routine frames and timer events come from: freed blocks are taken again by the next
// request of their size class, so repeated routines and timers stop allocating.
#include "engine/internal/block_pool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"
#include "engine/time/timers.h"

namespace {

using engine::BlockPool;

TEST(BlockPool, AGivenBlockIsTakenAgainByItsSizeClassOnly) {
  BlockPool pool;
  // The sizes 65, 100 and 128 share one class, so a block first taken for 100 bytes can serve a
  // request for 65 or 128 later.
  void* a = pool.Allocate(100);  // the 128-byte class
  void* b = pool.Allocate(128);
  pool.Deallocate(a, 100);
  pool.Deallocate(b, 128);
  EXPECT_EQ(pool.freeBlocks(), 2u);
  void* other = pool.Allocate(200);  // another class: a fresh block
  EXPECT_NE(other, a);
  EXPECT_NE(other, b);
  EXPECT_EQ(pool.Allocate(65), b) << "the last one given comes first";
  EXPECT_EQ(pool.Allocate(128), a);
  EXPECT_EQ(pool.freeBlocks(), 0u);
  pool.Deallocate(a, 128);
  pool.Deallocate(b, 65);
  pool.Deallocate(other, 200);
  pool.Deallocate(nullptr, 64);  // ignored
  // Two blocks of the 128-byte class and one of the class that serves 200; the null pointer adds
  // nothing to the count.
  EXPECT_EQ(pool.freeBlocks(), 3u);
}  // the pool frees what it holds (the sanitizers' leak check)

TEST(BlockPool, LargeBlocksAndBlocksBeyondTheCapGoToTheHeap) {
  BlockPool pool;
  void* large = pool.Allocate(BlockPool::kMaxBlock + 1);
  pool.Deallocate(large, BlockPool::kMaxBlock + 1);
  EXPECT_EQ(pool.freeBlocks(), 0u);
  std::vector<void*> blocks;
  // Every block is taken before the first is given back, so kMaxFree + 5 distinct blocks compete
  // for kMaxFree places and the last five go past the cap.
  for (std::size_t i = 0; i < BlockPool::kMaxFree + 5; ++i) blocks.push_back(pool.Allocate(64));
  for (void* p : blocks) pool.Deallocate(p, 64);
  EXPECT_EQ(pool.freeBlocks(), BlockPool::kMaxFree);
}

TEST(BlockPool, EachThreadHasItsOwnPoolAndABlockMayBeGivenOnAnother) {
  BlockPool* here = BlockPool::Local();
  ASSERT_NE(here, nullptr);
  // Other tests on this thread may have left blocks in its pool, so the checks below compare with
  // this count and not with zero.
  const std::size_t before = here->freeBlocks();
  void* fromWorker = nullptr;
  std::thread([&] {
    EXPECT_NE(BlockPool::Local(), here);
    void* kept = BlockPool::Take(300);
    BlockPool::Give(kept, 300);  // waits in the worker's pool, freed when the worker ends
    // Still out when the worker ends, so the block does not go down with the worker's pool and can
    // be given on this thread after the join.
    fromWorker = BlockPool::Take(300);
  }).join();
  BlockPool::Give(fromWorker, 300);
  EXPECT_EQ(here->freeBlocks(), before + 1);
  EXPECT_EQ(BlockPool::Take(300), fromWorker);
  BlockPool::Give(fromWorker, 300);
}

class Runner : public engine::Component {};

struct Noted {
  std::vector<std::string>* log;
  const char* what;
  ~Noted() { log->push_back(what); }
};

// `log` is a reference kept in the coroutine frame, so the vector must outlive the routine;
// `seconds` and `fail` are copied into the frame.
engine::Routine Wait(std::vector<std::string>& log, double seconds, bool fail) {
  // Destroyed on a return, on a throw, and when the frame is destroyed while suspended, so each
  // routine that started adds one entry to the log.
  Noted local{&log, "frame's local destroyed"};
  co_await engine::WaitSeconds{seconds};
  if (fail) throw std::runtime_error("routine failed");
}

class PooledFrames : public ::testing::Test {
 protected:
  engine::World world;
  // Initialised from `world`, which must therefore stay declared above it.
  Runner& runner = world.CreateObject("Runner").AddComponent<Runner>();
  BlockPool& pool = *BlockPool::Local();
  std::vector<std::string> log;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
  }
};

TEST_F(PooledFrames, ARoutineThatEndsGivesItsFrameBackForTheNextOne) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "ends by an exception" : "returns");
    engine::SetLogEcho(false);
    runner.StartRoutine(Wait(log, 0.05, fail));  // warm: the pool has a block of its size now
    // Five frames make about 0.083 s, past the 0.05 s wait, so the routine has resumed and ended
    // before the count is taken.
    Frames(5);
    const std::size_t warm = pool.freeBlocks();
    runner.StartRoutine(Wait(log, 0.05, fail));
    EXPECT_EQ(pool.freeBlocks(), warm - 1) << "the frame is the block the last one gave back";
    Frames(5);
    EXPECT_EQ(pool.freeBlocks(), warm);
    engine::SetLogEcho(true);
  }
  // Two routines in each of the two rounds, one entry from each.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(PooledFrames, AStoppedRoutineDestroysItsLocalsBeforeItsFrameIsReused) {
  runner.StartRoutine(Wait(log, 10, false));
  // Taken while the suspended frame holds its block. No world frame runs before the checks, so the
  // stop itself must destroy the frame.
  const std::size_t running = pool.freeBlocks();
  runner.object().SetActive(false);  // stops it
  EXPECT_EQ(log, std::vector<std::string>{"frame's local destroyed"});
  EXPECT_EQ(pool.freeBlocks(), running + 1);
}

TEST_F(PooledFrames, ATimerEventsBlockComesBackOnceItsLastHandleLetsGo) {
  auto& timers = world.System<engine::TimerScheduler>();
  engine::TimerHandle handle;
  int ran = 0;
  timers.In(0, [&] { ++ran; }, handle);
  Frames(2);
  // The event has run, but `handle` still refers to it, so its block is not among the free ones
  // yet.
  const std::size_t ranOnly = pool.freeBlocks();
  ASSERT_EQ(ran, 1);
  EXPECT_FALSE(handle.Active());
  handle.Cancel();  // the handle no longer watches the ended event
  EXPECT_EQ(pool.freeBlocks(), ranOnly + 1);
  timers.In(0, [&] { ++ran; }, handle);
  EXPECT_EQ(pool.freeBlocks(), ranOnly) << "the next event takes that block";
  Frames(2);
  EXPECT_EQ(ran, 2);
}

}  // namespace
