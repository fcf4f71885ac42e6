#pragma once
// The engine's log: information, warning and error lines through one spdlog logger that writes
// to stderr. A LogCapture collects every line written while it is alive, for tests.
//
//   engine::LogError("Config/Level/00007: no such asset");  engine::LogCapture log; ... log.Contains("00007");
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
/// Turns the stderr echo off or on (captures still see every line); returns whether it was on.
/// On by default.
bool SetLogEcho(bool on);
/// `text` with its control characters written as \xNN, so that text from content (a name, a
/// JSON key) keeps a log line one line and whole.
std::string Printable(std::string_view text);

struct LogLine {
  LogLevel level;
  std::string text;
};

/// Collects the lines logged on the main thread while alive; captures may nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  /// Lines of `level` whose text contains `part`.
  std::size_t Count(LogLevel level, std::string_view part = {}) const;
  bool Contains(std::string_view part) const;
  void Clear() { lines_.clear(); }

 private:
  friend void Deliver(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace engine
