#pragma once
// The exit code of a shell command whose output is thrown away (tests of an executable's
// command line).
//
//   EXPECT_EQ(testsupport::ExitCode(std::string(ORVANE_BINARY) + " simulate --help"), 0);
#include <cstdlib>
#include <string>

#include <sys/wait.h>

namespace testsupport {

/// -1 when the command did not end by exiting (a signal, say).
inline int ExitCode(const std::string& command) {
  const int status = std::system((command + " > /dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
