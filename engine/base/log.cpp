/*
 * Sends each logged line first to every registered LogCapture and then, while the echo is on, to
 * one spdlog logger on stderr. A capture adds itself to a shared list when built and leaves it
 * when destroyed, so the list never holds a dead pointer. One mutex guards that list and the
 * appending of lines.
 */
#include "engine/base/log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace engine {
namespace {

// Built at first use, so logging during static initialisation finds it ready.
std::mutex& CaptureMutex() {
  static std::mutex m;
  return m;
}
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> list;
  return list;
}
std::atomic<bool> echo{true};

spdlog::logger& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = std::make_shared<spdlog::logger>("orvane", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    l->set_pattern("[%l] %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

}  // namespace

void Deliver(LogLevel level, std::string_view text) {
  {
    // Held only for the captures; the write to stderr happens after its release.
    std::lock_guard lock(CaptureMutex());
    for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(text)});
  }
  if (!echo) return;
  switch (level) {
    // The text goes in as an argument, so braces in it are not read as a format.
    case LogLevel::Info: Logger().info("{}", text); break;
    case LogLevel::Warning: Logger().warn("{}", text); break;
    case LogLevel::Error: Logger().error("{}", text); break;
  }
}

void LogInfo(std::string_view text) { Deliver(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Deliver(LogLevel::Warning, text); }
void LogError(std::string_view text) { Deliver(LogLevel::Error, text); }
bool SetLogEcho(bool on) { return echo.exchange(on); }

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 whole; a newline becomes \x0A.
    if (u >= 0x20 && u != 0x7F) {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
  }
  return out;
}

LogCapture::LogCapture() {
  std::lock_guard lock(CaptureMutex());
  Captures().push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(CaptureMutex());
  auto& list = Captures();
  // Removed by address, so captures may end in any order.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::size_t LogCapture::Count(LogLevel level, std::string_view part) const {
  return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(part) != std::string::npos;
  }));
}

bool LogCapture::Contains(std::string_view part) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

}  // namespace engine
