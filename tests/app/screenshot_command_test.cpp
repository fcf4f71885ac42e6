// build/orvane --screenshot FILE --seconds S [--script FILE] [--stats], run as a player's shell
// would run it, with no display (SDL's offscreen driver).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sdl/video.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/command.h"
#include "tests/support/offscreen.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::sdl::Picture;

// The leading space lets this be appended straight after a path or number. Each macro is a string
// literal, so it joins its neighbours at compile time, giving three --assets options in a fixed
// order.
const std::string kLook =
    std::string(" --assets ") + ORVANE_FIXTURES "/desktop --assets " ORVANE_FIXTURES "/game --assets " ORVANE_ASSETS;

using Result = testsupport::CommandResult;
using testsupport::RunCommand;

// The offscreen driver is chosen before the command starts, because a child takes over the
// environment as it stands at that moment. Tests that set the driver themselves call RunCommand
// directly.
Result RunOrvane(const std::string& args) {
  testsupport::UseOffscreenSdl();
  return RunCommand(std::string(ORVANE_BINARY) + " " + args);
}

using testsupport::B;
using testsupport::R;

TEST(ScreenshotCommand, WritesTheLastFrameWithoutADisplay) {
  testsupport::TempAssets out;
  const std::string file = (out.root() / "main.png").string();
  const Result r =
      RunOrvane("--screenshot " + file + " --seconds 1 --stats --data-dir " + (out.root() / "data").string() + kLook);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("frames 60; update median "), std::string::npos) << "60 frames of 1/60 s:\n" << r.out;
  const auto shot = Picture::LoadPng(file);
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(shot->width, 540) << "a phone-sized frame";
  EXPECT_EQ(shot->height, 960);
  // The character's raincoat, a third in from the left; the night sky above it.
  EXPECT_GT(R(shot->at(162, 552)), 200);
  // Low red together with more blue than red means a dark, bluish pixel, so neither a black frame
  // nor a bright one passes both checks.
  EXPECT_LT(R(shot->at(270, 150)), 60);
  EXPECT_GT(B(shot->at(270, 150)), R(shot->at(270, 150)));
}

TEST(ScreenshotCommand, ScriptLinesTakeScreenshotsToo) {
  testsupport::TempAssets out;
  const std::string early = (out.root() / "early.png").string(), last = (out.root() / "last.png").string();
  const std::string script =
      out.Write("shots.script", "0.5 screenshot " + early + "\n1 expect-active Canvas/Hint\n").string();
  Result r = RunOrvane("--screenshot " + last + " --seconds 1.5 --script " + script + " --data-dir " +
                       (out.root() / "data").string() + kLook);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(Picture::LoadPng(early).has_value()) << "the script's own";
  EXPECT_TRUE(Picture::LoadPng(last).has_value());
  EXPECT_NE(r.out.find(R"("event":"result","result":"pass")"), std::string::npos) << r.out;

  const std::string failing = out.Write("fail.script", "0.5 expect-active Canvas/NoSuchThing\n").string();
  r = RunOrvane("--screenshot " + last + " --seconds 1 --script " + failing + " --data-dir " +
                (out.root() / "data").string() + kLook);
  EXPECT_EQ(r.code, 1) << "a failed line fails the run:\n" << r.out;
  EXPECT_NE(r.out.find("fail.script:1:"), std::string::npos) << r.out;

  const std::string late =
      out.Write("late.script", "0.5 screenshot " + early + "\n5 expect-active Canvas/Hint\n").string();
  r = RunOrvane("--screenshot " + last + " --seconds 1 --script " + late + " --data-dir " +
                (out.root() / "data").string() + kLook);
  EXPECT_EQ(r.code, 1) << "the run stopped before the script's last line:\n" << r.out;
  EXPECT_NE(r.out.find("late.script: the run stopped after 1 game seconds, before the script's last line"),
            std::string::npos)
      << r.out;
}

TEST(ScreenshotCommand, AScriptsF2OutlinesTheTouchAreasAsTheKeyDoes) {
  // The shipped main screen: the start button's left edge (canvas x 218 of 1080) at y 800.
  testsupport::TempAssets out;
  const std::string plain = (out.root() / "plain.png").string(), outlined = (out.root() / "outlined.png").string(),
                    off = (out.root() / "off.png").string();
  // "+0" places a line no time after the one before it, so the script takes all three pictures
  // around 0.5 seconds and only the key presses between them should change the outline.
  const std::string script = out.Write("f2.script", "0.5 screenshot " + plain + "\n+0 key F2\n+0 screenshot " +
                                                        outlined + "\n+0 key F2\n+0 screenshot " + off + "\n")
                                 .string();
  const Result r = RunOrvane("--screenshot " + (out.root() / "last.png").string() + " --seconds 1 --script " + script +
                             " --data-dir " + (out.root() / "data").string());
  ASSERT_EQ(r.code, 0) << r.out;
  const auto a = Picture::LoadPng(plain), b = Picture::LoadPng(outlined), c = Picture::LoadPng(off);
  ASSERT_TRUE(a && b && c);
  const auto outline = [](const Picture& p) {
    int blue = 0;  // pure blue pixels along the button's left edge
    // The picture is 540 wide, half the canvas, so canvas x 218 falls at 109; the loop looks 5
    // pixels to either side. Each comparison adds 0 or 1.
    for (int x = 104; x <= 114; ++x) blue += B(p.at(x, 800)) > 240 && R(p.at(x, 800)) < 20;
    return blue;
  };
  EXPECT_EQ(outline(*a), 0);
  EXPECT_GT(outline(*b), 0) << "F2 outlines the start button";
  EXPECT_EQ(outline(*c), 0) << "and F2 again hides the outlines";
}

TEST(ScreenshotCommand, WithNoDisplayOnlyAPictureRuns) {
  // No display and no driver asked for: SDL would fall back to its offscreen driver, where a
  // window meant to be seen runs unseen.
  testsupport::TempAssets out;
  // The variables are removed for the child only, which also undoes a driver chosen by an earlier
  // test in this process. The trailing space lets more assignments or the program follow.
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ";
  const std::string data = " --data-dir " + (out.root() / "data").string();
  // Drawn in software throughout: a GL stack under the offscreen driver keeps memory of its own
  // to the end, which the sanitizers' run would report.
  Result r = RunCommand(noDisplay + ORVANE_BINARY + " --software --seconds 0.5" + data);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("No display to open the window on"), std::string::npos) << r.out;
  const std::string file = (out.root() / "shot.png").string();
  r = RunCommand(noDisplay + ORVANE_BINARY + " --screenshot " + file + " --seconds 0.5" + data);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(Picture::LoadPng(file).has_value());
  // env removes the variables first and then applies the assignments, so the driver named here
  // survives the -u before it.
  r = RunCommand(noDisplay + "SDL_VIDEODRIVER=offscreen " + ORVANE_BINARY + " --software --seconds 0.5" + data);
  EXPECT_EQ(r.code, 0) << "asked for, the offscreen driver runs the window:\n" << r.out;
}

// A screenshot that cannot be written whole exits 1 with the reason and leaves no part of a
// picture: a disk that fills up under it (a file-size limit, which fails the write as a full disk
// does), a device or a named pipe where the picture should go. A picture there before stays whole.
TEST(ScreenshotCommand, AFailedScreenshotExitsOneWithTheReasonAndLeavesNoPartialFile) {
  struct Case {
    const char* what;
    std::string target;  // relative to the case's folder, or absolute
    bool oldPicture;     // a picture is there already
    bool fullDisk;
    bool byScriptLine;   // written by a script's screenshot line rather than --screenshot
    const char* reason;
  };
  const Case cases[] = {
      {"a full disk", "shot.png", false, true, false, "File too large"},
      {"a full disk, over an older picture", "shot.png", true, true, false, "File too large"},
      {"a full disk, a script's line", "shot.png", false, true, true, "File too large"},
      {"a device", "/dev/full", false, false, false, "\"/dev/full\" is a device, not a regular file"},
      {"a device, a script's line", "/dev/full", false, false, true, "is a device, not a regular file"},
      {"a named pipe", "pipe.png", false, false, false, "is a named pipe, not a regular file"},
  };
  const std::vector<std::uint8_t> older = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempAssets out;
    const std::filesystem::path shots = out.root() / "shots";
    std::filesystem::create_directories(shots);
    const std::filesystem::path target = c.target.front() == '/' ? std::filesystem::path(c.target) : shots / c.target;
    if (c.oldPicture) out.WriteBytes("shots/" + c.target, older);
    if (c.target == "pipe.png") {
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    }
    const std::string data = " --data-dir " + (out.root() / "data").string();
    std::string args;
    if (c.byScriptLine)
      args = "--screenshot " + (out.root() / "last.png").string() + " --seconds 1 --script " +
             out.Write("shot.script", "0.5 screenshot " + target.string() + "\n").string();
    else
      args = "--screenshot " + target.string() + " --seconds 0.5";
    std::string command = std::string(ORVANE_BINARY) + " " + args + data + kLook;
    // SIGXFSZ ignored: a write beyond the limit fails with EFBIG instead of ending the process.
    if (c.fullDisk) command = "bash -c 'trap \"\" XFSZ; ulimit -f 16; exec " + command + "'";
    testsupport::UseOffscreenSdl();
    const Result r = RunCommand(testsupport::HangGuarded(command));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    if (c.oldPicture) {
      EXPECT_EQ(Orvane::testing::ReadBytes(target), older) << "the older picture is whole";
    } else if (c.target == "shot.png") {
      EXPECT_FALSE(std::filesystem::exists(target)) << "no part of a picture";
    }
    if (c.target == "pipe.png") {
      EXPECT_EQ(std::filesystem::symlink_status(target).type(), std::filesystem::file_type::fifo);
    }
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(shots)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), c.oldPicture || c.target == "pipe.png" ? 1u : 0u) << "no temporary file";
  }
}

TEST(ScreenshotCommand, MisuseIsAnErrorBeforeAnythingRuns) {
  testsupport::TempAssets out;
  const std::string file = (out.root() / "x.png").string();
  EXPECT_EQ(RunOrvane("--screenshot " + file + kLook).code, 2) << "no --seconds: which frame?";
  const std::string bad = out.Write("bad.script", "1 wiggle\n").string();
  EXPECT_EQ(RunOrvane("--screenshot " + file + " --seconds 1 --script " + bad + kLook).code, 2) << "a malformed script";
  const Result late = RunOrvane("--screenshot " + file + " --seconds 1e9" + kLook);
  EXPECT_EQ(late.code, 2) << "past a day of game time: a frame that would never come";
  EXPECT_NE(late.out.find("--seconds"), std::string::npos) << late.out;
  EXPECT_FALSE(Picture::LoadPng(file).has_value()) << "nothing was run";
}

}  // namespace
