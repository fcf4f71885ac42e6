/*
 * Parses the text of a scripted run into a list of timed actions, or stops at the first error with
 * its line number. Each line loses its comment and goes through a Cursor: the time, then an action
 * looked up in the syntax table, then the arguments, which ReadArgs converts by the kinds that
 * action declares. Two running bounds, the soonest and the latest a line can be reached, serve to
 * refuse times that go backwards and scripts that could outlast kMaxRunSeconds. Nothing is run
 * here.
 */
#include "orvane/tools/script.h"

#include <algorithm>
#include <sstream>

#include "engine/base/decimal.h"

namespace Orvane {
namespace {

// Counting '\r' as a blank lets lines that end in CRLF read like those that end in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The line without its comment: "#" at the start or after a blank, outside quotes.
std::string_view StripComment(std::string_view line) {
  // Quotes count anywhere in the line, also inside bare text such as JSON, so a "#" within a JSON
  // string survives. `a#b` is kept whole too, since no blank comes before the "#".
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Skips the escaped character, so that \" does not end the quoted part.
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '#' && (i == 0 || IsBlank(line[i - 1]))) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::optional<double> ParseNumber(std::string_view word) { return engine::ParseDecimal(word); }

// Reads one line's words; every error is a reason for the line.
class Cursor {
 public:
  // Holds a view, not a copy: the text must outlive the cursor.
  explicit Cursor(std::string_view text) : rest_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }
  bool StartsQuoted() {
    SkipBlanks();
    return !rest_.empty() && rest_.front() == '"';
  }
  /// The next word, bare or quoted; nullopt with `error` set on a bad quote.
  std::optional<std::string> Word(std::string& error) {
    // At the end of the line the result is nullopt with `error` left untouched, which is how
    // callers tell a missing word from a badly quoted one.
    SkipBlanks();
    if (rest_.empty()) return std::nullopt;
    if (rest_.front() == '"') return Quoted(error);
    std::size_t n = 0;
    while (n < rest_.size() && !IsBlank(rest_[n])) ++n;
    std::string w(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return w;
  }
  /// Everything left, without the blanks around it.
  std::string Rest() {
    SkipBlanks();
    std::string r(TrimEnd(rest_));
    rest_ = {};
    return r;
  }

 private:
  void SkipBlanks() {
    while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
  }
  // Expects the opening quote at the front. From `"a\"b" c` it returns a"b and leaves ` c` to
  // read.
  std::optional<std::string> Quoted(std::string& error) {
    std::string out;
    std::size_t i = 1;
    for (; i < rest_.size(); ++i) {
      const char c = rest_[i];
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves `i` at the end, so the check below reports an
      // unclosed string.
      if (++i == rest_.size()) break;
      switch (rest_[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        default: error = std::string("unknown escape \\") + rest_[i] + " in a quoted string"; return std::nullopt;
      }
    }
    if (i >= rest_.size()) {
      error = "a quoted string is not closed";
      return std::nullopt;
    }
    // `i` stands on the closing quote, which is dropped along with the content.
    rest_.remove_prefix(i + 1);
    if (!rest_.empty() && !IsBlank(rest_.front())) {
      error = "a blank must follow a closing quote";
      return std::nullopt;
    }
    return out;
  }

  std::string_view rest_;
};

// Stream formatting drops trailing zeros: 12.5 gives "12.5", where std::to_string would give
// "12.500000".
std::string FormatSeconds(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

const std::string kMaxRunText = FormatSeconds(kMaxRunSeconds);

// Reads `line` after its time and action into `out.args`; the reason when it cannot.
std::optional<std::string> ReadArgs(Cursor& cursor, const ScriptActionSyntax& syntax, ScriptLine& out) {
  // Each spec that succeeds adds exactly one argument, so `out.args` and `syntax.args` share their
  // indices; ParseScript relies on that.
  for (const ScriptArgSpec& expected : syntax.args) {
    std::string error;
    if (expected.kind == ScriptArgKind::Text) {
      // Quoting is the way to pass an empty text or one with blanks at its ends: the bare form is
      // trimmed and refused when empty. Bare text takes the whole rest of the line.
      if (cursor.StartsQuoted()) {
        std::optional<std::string> quoted = cursor.Word(error);
        if (!quoted) return error;
        out.args.emplace_back(std::move(*quoted));
        if (!cursor.AtEnd()) return std::string("nothing may follow the quoted ") + expected.name;
      } else {
        std::string text = cursor.Rest();
        if (text.empty()) return std::string("missing ") + expected.name;
        out.args.emplace_back(std::move(text));
      }
      continue;
    }
    std::optional<std::string> word = cursor.Word(error);
    // An empty `error` means that the line ran out, not that a quote was bad.
    if (!word) return error.empty() ? std::string("missing ") + expected.name : error;
    if (expected.kind == ScriptArgKind::Number || expected.kind == ScriptArgKind::Seconds) {
      std::optional<double> v = ParseNumber(*word);
      if (!v) return std::string(expected.name) + " is not a number: '" + *word + "'";
      if (expected.kind == ScriptArgKind::Seconds && *v < 0)
        return std::string(expected.name) + " must not be negative";
      if (expected.kind == ScriptArgKind::Seconds && *v > kMaxRunSeconds)
        return std::string(expected.name) + " " + FormatSeconds(*v) + " is past the " + kMaxRunText +
               " s a script may last";
      out.args.emplace_back(*v);
    } else {
      // Only a quoted "" can get here empty, as a bare word has at least one character.
      if (word->empty()) return std::string("empty ") + expected.name;
      out.args.emplace_back(std::move(*word));
    }
  }
  if (!cursor.AtEnd()) return "too many arguments for " + out.action;
  // Runs last, when the action and all its arguments are filled in and of the right kinds.
  if (syntax.check) return syntax.check(out);
  return std::nullopt;
}

}  // namespace

std::variant<Script, ScriptError> ParseScript(std::string_view text, const ScriptSyntax& syntax) {
  Script script;
  double earliest = 0;  // the soonest the line above can run
  double latest = 0;    // the latest the line above can end: every wait up to it at its limit
  int number = 0;
  // For "a\nb" the lines start at 0 and 2; the last one sets `pos` to 4, past the size of 3, and
  // the loop ends. A final newline only adds an empty line, which is skipped.
  for (std::size_t pos = 0; pos <= text.size();) {
    const std::size_t eol = std::min(text.find('\n', pos), text.size());
    const std::string_view body = TrimEnd(StripComment(text.substr(pos, eol - pos)));
    pos = eol + 1;
    // Blank and comment lines count too, so an error's number matches the line in an editor.
    ++number;
    Cursor cursor(body);
    if (cursor.AtEnd()) continue;
    auto fail = [&](std::string reason) { return ScriptError{number, std::move(reason)}; };

    ScriptLine line;
    line.number = number;
    // The line is known to hold a non-blank character here, so the search finds one.
    line.source = std::string(body.substr(body.find_first_not_of(" \t")));
    std::string error;
    const std::optional<std::string> timeWord = cursor.Word(error);
    // The line is not empty, so only a bad quote can fail here and `error` is set.
    if (!timeWord) return fail(error);
    line.relative = timeWord->starts_with('+');
    const std::optional<double> time = ParseNumber(std::string_view(*timeWord).substr(line.relative ? 1 : 0));
    if (!time) return fail("the time is not a number of seconds: '" + *timeWord + "'");
    if (*time < 0) return fail("the time must not be negative");
    // Checked before it is added: every sum below stays finite.
    if (*time > kMaxRunSeconds)
      return fail("the time " + FormatSeconds(*time) + " is past the " + kMaxRunText + " s a script may last");
    line.time = *time;
    if (line.relative) {
      // Say a line at 2 has a Seconds argument of 3: the bounds become 2 and 5. A following "+1"
      // moves them to 3 and 6, and an absolute 4 is then accepted, giving 4 and 6.
      earliest += *time;
      latest += *time;
    } else {
      if (*time < earliest)
        return fail("the time " + FormatSeconds(*time) + " comes before the line above (" + FormatSeconds(earliest) +
                    ")");
      earliest = *time;
      // An absolute time does not cut short the waits above it, so the later bound never moves
      // back.
      latest = std::max(latest, *time);
    }

    const std::optional<std::string> action = cursor.Word(error);
    if (!action) return fail(error.empty() ? "missing action" : error);
    auto it = syntax.find(*action);
    if (it == syntax.end()) return fail("unknown action '" + *action + "'");
    line.action = *action;
    if (std::optional<std::string> reason = ReadArgs(cursor, it->second, line)) return fail(*reason);
    // Every Seconds argument is taken as a wait that may last its full length. It delays only the
    // latest bound, since the wait may also end at once.
    for (std::size_t i = 0; i < line.args.size(); ++i)
      if (it->second.args[i].kind == ScriptArgKind::Seconds) latest += line.Num(i);
    if (latest > kMaxRunSeconds)
      return fail("the script could last until " + FormatSeconds(latest) + " s here, past the " + kMaxRunText +
                  " s it may");
    script.lines.push_back(std::move(line));
  }
  return script;
}

}  // namespace Orvane
