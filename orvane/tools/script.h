#pragma once
// Scripts of the scripted run: one action per line, "<time> <action> [args]".
//
//   # the main screen starts a run
//   0     wait-active Canvas/MainPanel/StartBtn 3
//   +0.5  click Canvas/MainPanel/StartBtn
//   8     expect-profile goldNum 0
//
// A time is game seconds from the start ("3.5"), never before the line above, or "+S": S game
// seconds after the line above finished. "#" starts a comment at the start of a line or after
// a blank. An argument is a bare word or a quoted string ("Canvas/My Panel", "a \"b\"\n");
// a text argument is the rest of the line (or one quoted string, for empty text, a leading
// "#" or trailing blanks).
//
// Parsing checks everything that can be checked before the run (the action, the number and kind
// of its arguments, the order of times, values the action validates, and that the whole script
// ends within kMaxRunSeconds even when every wait lasts its full SECONDS); a script that
// fails is not run at all.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Orvane {

/// The longest run a script or a command-line time may ask for, in game seconds (a day): no
/// line's time, and no line's end once every wait up to it has run to its limit, lies beyond
/// it. A headless run plays a day in seconds; a later time is a typing error (or hostile).
constexpr double kMaxRunSeconds = 24 * 60 * 60;

enum class ScriptArgKind {
  Path,     // one word: a scene path, Root/Child/...
  Word,     // one word the action validates (a key name, a profile field)
  Number,   // a finite number
  Seconds,  // a finite number, not below 0: how long the line may wait
  Text,     // the rest of the line
};

using ScriptArg = std::variant<std::string, double>;

struct ScriptLine {
  int number = 0;       // 1-based line of the file
  std::string source;   // the line as written, without its comment
  bool relative = false;  // "+S"
  double time = 0;      // seconds from the start, or after the line above when relative
  std::string action;
  std::vector<ScriptArg> args;

  const std::string& Str(std::size_t i) const { return std::get<std::string>(args.at(i)); }
  double Num(std::size_t i) const { return std::get<double>(args.at(i)); }
};

struct Script {
  std::vector<ScriptLine> lines;
};

struct ScriptError {
  int line = 0;  // 1-based
  std::string reason;
};

struct ScriptArgSpec {
  ScriptArgKind kind;
  const char* name;  // as error messages call it: "PATH", "SECONDS", ...
};

/// What the parser knows of one action: its arguments and, optionally, a check of their values
/// (a reason when they are unusable).
struct ScriptActionSyntax {
  std::vector<ScriptArgSpec> args;
  std::optional<std::string> (*check)(const ScriptLine& line) = nullptr;
};

using ScriptSyntax = std::map<std::string, ScriptActionSyntax, std::less<>>;

/// The script, or the first malformed line.
std::variant<Script, ScriptError> ParseScript(std::string_view text, const ScriptSyntax& syntax);

}  // namespace Orvane
