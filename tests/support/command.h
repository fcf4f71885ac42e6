#pragma once
// A shell command run as a player's shell would run it: its exit code and what it printed
// (stdout and stderr together).
//
//   const testsupport::CommandResult r = testsupport::RunCommand(std::string(ORVANE_BINARY) + " --help");
//   EXPECT_EQ(r.code, 0) << r.out;
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

struct CommandResult {
  int code = -1;  // -1: the command did not end by exiting (a signal, say)
  std::string out;
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

/// `command` stopped after `seconds` with exit code 124 when it has not ended by then: a guard
/// that turns a hang into a failure (generous, never a measure of speed).
inline std::string HangGuarded(const std::string& command, int seconds = 120) {
  return "timeout -k 10 " + std::to_string(seconds) + " " + command;
}

}  // namespace testsupport
