// Platform services of the engine: random numbers, data folder, keyboard, log capture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"

namespace enginetest {
namespace {

// A float range may be given backwards and includes both ends, while an int range leaves out its
// upper bound and does not swap its arguments. The generator is seeded with 42, so each run draws
// the same numbers.
TEST(RandomTest, FloatRangeIsClosedInEitherOrderAndIntRangeExcludesTheTop) {
  engine::Random r(42);
  struct FloatCase {
    float a, b;
  };
  // The pairs cover rising, falling, equal and across zero. With -2 and -2, lo equals hi, so each
  // draw has to be exactly -2.
  for (FloatCase c : {FloatCase{10, 19}, FloatCase{19, 10}, FloatCase{-2, -2}, FloatCase{0.5f, -0.5f}}) {
    const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    for (int i = 0; i < 2000; ++i) {
      const float v = r.Range(c.a, c.b);
      EXPECT_GE(v, lo);
      EXPECT_LE(v, hi);
    }
  }
  // The bounds alone would also pass for a generator stuck on one value, so both end values, 10
  // and 19, must turn up among the 5000 draws.
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 5000; ++i) {
    const int v = r.Range(10, 20);
    ASSERT_GE(v, 10);
    ASSERT_LT(v, 20);
    sawLow |= v == 10;
    sawHigh |= v == 19;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(r.Range(5, 5), 5);
  // With no integer to choose from, the first argument comes back: 5 here, not a value between 1
  // and 5.
  EXPECT_EQ(r.Range(5, 1), 5);
}

TEST(RandomTest, SameSeedSameSequence) {
  engine::Random a(7), b(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

// Puts an environment variable back as it was when the scope ends. The value is copied because a
// later setenv may invalidate what getenv returned, and had_ tells a variable that was unset from
// one set to an empty string. The name is kept as a bare pointer, so it must outlive the guard, as
// a literal does.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v, had_ = true;
  }
  ~EnvGuard() { had_ ? setenv(name_, saved_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

TEST(PlatformTest, DataDirFollowsXdgThenHome) {
  // The guards come before the first setenv, or they would save the test's own values.
  EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(engine::DefaultDataDir(), std::filesystem::path("/data/xdg/orvane"));
  // A relative path counts as unset: the result is the one under HOME, the same as after unsetenv
  // below.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(engine::DefaultDataDir(), std::filesystem::path("/home/player/.local/share/orvane"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(engine::DefaultDataDir(), std::filesystem::path("/home/player/.local/share/orvane"));
  engine::World w(engine::WorldOptions{.dataDir = "/tmp/override"});
  EXPECT_EQ(w.platform().persistentDataPath, std::filesystem::path("/tmp/override"));
}

TEST(InputTest, KeyDownLastsOneFrame) {
  engine::World w;
  w.input().PressKey(engine::Key::Escape);
  EXPECT_TRUE(w.input().GetKeyDown(engine::Key::Escape));
  EXPECT_FALSE(w.input().GetKeyDown(engine::Key::Space));
  w.Frame(0.016f);
  EXPECT_FALSE(w.input().GetKeyDown(engine::Key::Escape));
}

TEST(InputTest, KeysAreNamedAsScriptsWriteThem) {
  for (engine::Key k : {engine::Key::Escape, engine::Key::Backspace, engine::Key::F2, engine::Key::A})
    EXPECT_EQ(engine::KeyFromName(engine::KeyName(k)), k) << engine::KeyName(k);
  EXPECT_EQ(engine::KeyName(engine::Key::Return), "Return");
  EXPECT_FALSE(engine::KeyFromName("escape").has_value()) << "names are exact";
  EXPECT_FALSE(engine::KeyFromName("").has_value());
}

TEST(InputTest, TypedTextIsTakenOnce) {
  engine::Input in;
  in.QueueText("ab");
  // These two bytes are one UTF-8 character, and they must come out whole and after the earlier
  // text.
  in.QueueText("\xc3\xa9");
  EXPECT_EQ(in.TakeText(), "ab\xc3\xa9");
  EXPECT_EQ(in.TakeText(), "");
}

TEST(LogTest, CapturesNestAndSeeEveryLevel) {
  engine::LogCapture outer;
  {
    engine::LogCapture inner;
    engine::LogInfo("one");
    engine::LogWarning("two");
    // The inner capture does not take lines away from the outer one, which ends with these two
    // plus "three".
    EXPECT_EQ(inner.Lines().size(), 2u);
  }
  engine::LogError("three");
  EXPECT_EQ(outer.Lines().size(), 3u);
  EXPECT_EQ(outer.Count(engine::LogLevel::Warning), 1u);
  EXPECT_EQ(outer.Count(engine::LogLevel::Error, "thr"), 1u);
}

TEST(LogTest, EchoSwitchReportsWhatItReplacedAndCapturesStillSeeEveryLine) {
  engine::LogCapture log;
  const bool before = engine::SetLogEcho(false);
  EXPECT_FALSE(engine::SetLogEcho(false));  // a quiet stretch nested in another one
  engine::LogError("quiet");
  // Each call returns the setting it replaces: false here, then `before` on the next line, which
  // proves that this call restored it.
  EXPECT_FALSE(engine::SetLogEcho(before));
  EXPECT_EQ(engine::SetLogEcho(before), before);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "quiet"), 1u);
}

}  // namespace
}  // namespace enginetest
