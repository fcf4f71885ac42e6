// The script parser on any text: it either gives a script whose every line names a known
// action with the arguments that action takes, at times that never go back nor pass a day, or
// one error that names a line of the text. The text is also read as a recording's replay setup
// (its "#@" lines): a profile line that is not base64 is an error.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "orvane/tools/recording.h"
#include "orvane/tools/script.h"
#include "orvane/tools/script_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Orvane::ScriptActions actions = Orvane::ScriptActions::Default();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = Orvane::ParseScript(text, actions.syntax());
  const long lineCount = std::count(text.begin(), text.end(), '\n') + 1;
  if (const auto* error = std::get_if<Orvane::ScriptError>(&parsed)) {
    if (error->reason.empty() || error->line < 1 || error->line > lineCount) std::abort();
  } else {
    const Orvane::Script& script = std::get<Orvane::Script>(parsed);
    double lastAbsolute = 0;
    int lastNumber = 0;
    for (const Orvane::ScriptLine& line : script.lines) {
      const auto syntax = actions.syntax().find(line.action);
      if (syntax == actions.syntax().end() || line.args.size() != syntax->second.args.size()) std::abort();
      if (!std::isfinite(line.time) || line.time < 0 || line.time > Orvane::kMaxRunSeconds ||
          line.number <= lastNumber || line.number > lineCount)
        std::abort();
      if (!line.relative) {
        if (line.time < lastAbsolute) std::abort();
        lastAbsolute = line.time;
      }
      lastNumber = line.number;
    }
  }
  std::string setupError;
  const Orvane::ReplaySetup setup = Orvane::ReadReplaySetup(text, &setupError);
  if (!setupError.empty() && text.find("#@") == std::string_view::npos) std::abort();
  if (setup.profile && setup.profile->size() > text.size()) std::abort();
  return 0;
}
