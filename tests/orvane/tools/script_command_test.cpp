// The scripted-run command and its three exit codes, in-process and through the executable.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "orvane/tools/script_run.h"
#include "tests/support/temp_assets.h"

namespace Orvane::ScriptCommandTest {

// Title is active and has a text, Hidden is inactive: enough for checks that hold, checks that
// fail and a wait that runs out.
constexpr const char* kScene = R"({"roots": [
  {"name": "Canvas", "tag": "Canvas", "children": [
    {"name": "Title", "components": [{"type": "Text", "text": "Orvane"}]},
    {"name": "Hidden", "active": false}]}]})";

class ScriptCommandTest : public ::testing::Test {
 protected:
  // The options built below name no scene, and Scenes/Main is the one the command then loads.
  ScriptCommandTest() { assets.Write("Scenes/Main.scene", kScene); }

  struct Run {
    int code;
    std::string out, err;
  };
  // Runs the command in-process and keeps its exit code and both streams. The file name
  // check.script matters, as the failure tests look for it in front of the line number.
  Run RunScript(const std::string& text) {
    const std::filesystem::path file = scripts.Write("check.script", text);
    ScriptCommandOptions o;
    o.script = file;
    o.assetRoots = {assets.root()};
    // This subfolder does not exist yet, so a test can tell from its presence afterwards whether
    // the run got as far as opening a profile.
    o.dataDir = data.root() / "data";
    std::ostringstream out, err;
    const int code = RunScriptCommand(o, out, err);
    return {code, out.str(), err.str()};
  }

  testsupport::TempAssets assets, scripts, data;
};

TEST_F(ScriptCommandTest, EveryLineHeldIsZero) {
  // The third line is relative: it is due one second after the line at 0.5 has finished, so at
  // about 1.5 s.
  const Run r =
      RunScript("0 expect-active Canvas/Title\n0.5 expect-text Canvas/Title Orvane\n+1 expect-profile goldNum 0\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_NE(r.out.find(R"("event":"result","result":"pass")"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(data.root() / "data")) << "the profile was read in the data folder given";
}

TEST_F(ScriptCommandTest, AFailedLineIsOneWithTheLineWhatWasExpectedAndWhatWasFound) {
  const Run r = RunScript(
      "# header\n0 expect-active Canvas/Title\n1 expect-active Canvas/Hidden\n2 expect-active Canvas/Title\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("check.script:3: 1 expect-active Canvas/Hidden"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("expected: Canvas/Hidden active"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("found:    inactive"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(R"("result":"fail","line":3)"), std::string::npos) << r.out;
}

TEST_F(ScriptCommandTest, AFailedLineNotInUtf8IsStillReportedWithItsLine) {
  // The byte 0xFF cannot occur in UTF-8, so the path is unreadable as text and also matches no
  // object. The error stream repeats the byte as it stands.
  const Run r = RunScript("0 expect-active Canvas/Title\n1 click Canvas/\xff\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("check.script:2: 1 click Canvas/\xff"), std::string::npos) << r.err;
  // The result line stays JSON: the byte that is no UTF-8 is the replacement character there.
  EXPECT_NE(r.out.find(R"("result":"fail","line":2,"expected":"a click on Canvas/)"
                       "\xEF\xBF\xBD\""),
            std::string::npos)
      << r.out;
}

TEST_F(ScriptCommandTest, AMalformedScriptIsTwoWithTheLineAndReasonAndNothingRuns) {
  // The mistake is on the last line, after two well-formed ones, which shows that the whole script
  // is parsed before anything is run.
  const Run r = RunScript("0 expect-profile goldNum 0\n1 expect-active Canvas/Title\n2 expect-activ Canvas/Title\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(":3: unknown action 'expect-activ'"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_FALSE(std::filesystem::exists(data.root() / "data")) << "no World was made: no profile was read";
}

TEST_F(ScriptCommandTest, AMissingSceneIsOne) {
  // A root without any scene file. The script itself is well formed, so the result is 1, a run
  // that failed, and not 2, a script that could not be used.
  testsupport::TempAssets empty;
  const std::filesystem::path file = scripts.Write("s.script", "0 quit\n");
  ScriptCommandOptions o;
  o.script = file;
  o.assetRoots = {empty.root()};
  o.dataDir = data.root();
  std::ostringstream out, err;
  EXPECT_EQ(RunScriptCommand(o, out, err), 1);
  EXPECT_NE(err.str().find("Scenes/Main"), std::string::npos);
}

#ifdef ORVANE_BINARY
TEST_F(ScriptCommandTest, TheExecutablesExitCodes) {
  struct Case {
    const char* script;  // nullptr: no such file
    int code;
    const char* err;  // a part of what it writes on stderr
  };
  // In the first case the quit at 0.5 s ends the run, so the failing line at 9 s is not reached.
  // In the inputs case x and y are too large as well, yet the id is the one reported. The last
  // case names a file that is not there.
  const Case cases[] = {
      {"0 expect-active Canvas/Title\n+0.5 quit\n9 expect-active Canvas/Nope\n", 0, ""},
      {"0 expect-inactive Canvas/Title\n", 1, "expected: Canvas/Title inactive"},
      {"0 wait-active Canvas/Hidden 0.5\n", 1, "found:    inactive"},
      {"1 quit\n0.5 quit\n", 2, ":2: the time 0.5 comes before the line above (1)"},
      {"1e308 quit\n", 2, ":1: the time 1e+308 is past the 86400 s a script may last"},
      {"+0 wait-active Canvas/Hidden 1e9\n", 2, ":1: SECONDS 1e+09 is past"},
      {"0 quit\n0.1 inputs [{\"pointer\":\"down\",\"x\":1e39,\"y\":-1e39,\"id\":4294967297}]\n", 2,
       ":2: /0/id: integer out of range"},
      {nullptr, 2, "--script"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::filesystem::path file =
        c.script ? scripts.Write("run" + std::to_string(n++) + ".script", c.script) : scripts.root() / "none.script";
    const std::filesystem::path err = scripts.root() / "err.txt";
    // The shell empties err.txt for each case through the redirection, so no message is carried
    // over from the case before.
    const std::string cmd = std::string(ORVANE_BINARY) + " --headless --script " + file.string() + " --assets " +
                            assets.root().string() + " > /dev/null 2> " + err.string();
    // std::system gives back a wait status, not the exit code, so it has to be taken apart with
    // the wait macros.
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << cmd;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << cmd;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    // An empty expected text is found in any output, so the case with "" checks the exit code
    // alone.
    EXPECT_NE(text.str().find(c.err), std::string::npos) << text.str();
  }
}
#endif

}  // namespace Orvane::ScriptCommandTest
