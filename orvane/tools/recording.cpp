/*
 * Writes a played session as a script and reads such a script back for replay. SessionRecorder
 * copies the saves when it is made, gathers one entry per frame in BeforeFrame, and Text lays
 * these out as "#@" header lines, "frames" lines with durations and "inputs" lines with events.
 * For a replay, ReadReplaySetup and ApplyReplaySetup carry the header into the World, and the two
 * actions of AddRecordingActions hand durations and events to the running script. Times are
 * printed with enough digits to read back unchanged, because each input has to meet the same frame
 * again.
 */
#include "orvane/tools/recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <sstream>
#include <tuple>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/content/json_read.h"
#include "engine/platform/files.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "orvane/core/nrbf.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/tools/script_run.h"

namespace Orvane {
namespace {

using json = nlohmann::ordered_json;  // keys as written: "pointer" first

// Indexed by the PointerPhase value when writing, and the place found here is cast back to a phase
// when reading, so the order must stay that of the enumerators.
constexpr const char* kPhaseNames[] = {"down", "move", "up"};

// A time that reads back as the same double.
std::string Exact(double t) {
  // Seventeen significant digits tell any two doubles apart: 0.1 is written as
  // 0.10000000000000001.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", t);
  return buf;
}

// A frame time that reads back as the same float.
std::string ExactFloat(float t) {
  // Nine significant digits do the same for floats: a sixtieth of a second is written as
  // 0.0166666675.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(t));
  return buf;
}

// JSON on one script line: a '#' inside a string would start a comment, so it is escaped. JSON
// holds only UTF-8: other bytes a host sent go out as U+FFFD rather than losing the recording.
std::string Dump(const json& j) {
  // Indent -1 keeps the JSON on one line, and line breaks inside strings come out escaped, so an
  // event list cannot spill over into the next script line.
  std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Outside its strings JSON has no '#', so each one found here is string content and its escape
    // reads back as the same character.
    if (c == '#')
      out += "\\u0023";
    else
      out += c;
  }
  return out;
}

// Reads blank-separated durations, all or nothing: the first bad word refuses the whole list, and
// so does a list without words. `why` may be null when the caller needs no reason.
std::optional<std::vector<float>> ParseFrameTimes(const std::string& text, std::string* why) {
  std::istringstream in(text);
  std::vector<float> out;
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end must be the word's end, or
    // "0.016x" would pass as 0.016. It also accepts "nan", which neither range comparison would
    // catch; isfinite does.
    if (end != word.c_str() + word.size() || !std::isfinite(v) || v <= 0 || v > 1) {
      if (why) *why = "a frame time is a number of seconds above 0 and at most 1, not '" + word + "'";
      return std::nullopt;
    }
    out.push_back(static_cast<float>(v));
  }
  if (out.empty()) {
    if (why) *why = "no frame times";
    return std::nullopt;
  }
  return out;
}

// What an "inputs" line holds: pointers, keys, typed text and the host's messages, in order.
using RecordedEvent = std::variant<engine::PointerEvent, engine::Key, std::string, engine::InboxMessage>;

// Reads one pointer event. The lambda returns false for a key that is not one of the four, and
// counts those it has taken.
engine::PointerEvent ReadPointer(const engine::JsonReader& reader, const nlohmann::json& e,
                                 const engine::JsonPath& at) {
  engine::PointerEvent p;
  int members = 0;
  reader.ReadObject(e, at, [&](const std::string& key, const nlohmann::json& v, const engine::JsonPath& here) {
    if (key == "pointer") {
      const auto phase = std::find(std::begin(kPhaseNames), std::end(kPhaseNames), reader.ReadString(v, here));
      if (phase == std::end(kPhaseNames)) engine::JsonFail(here, "expected down, move or up");
      p.phase = static_cast<engine::PointerPhase>(phase - std::begin(kPhaseNames));
    } else if (key == "x") {
      p.screen.x = reader.ReadFloat(v, here);
    } else if (key == "y") {
      p.screen.y = reader.ReadFloat(v, here);
    } else if (key == "id") {
      p.pointerId = reader.ReadInt(v, here);
    } else {
      return false;
    }
    ++members;
    return true;
  });
  // A parsed object holds each key once, so a count of four means that all four are there; a
  // repeated "x" cannot stand in for a lost "y".
  if (members != 4) engine::JsonFail(at, "a pointer event has \"pointer\" (down, move or up), \"x\", \"y\" and \"id\"");
  return p;
}

engine::InboxMessage ReadMessage(const engine::JsonReader& reader, const nlohmann::json& m,
                                 const engine::JsonPath& at) {
  engine::InboxMessage out;
  int members = 0;
  // Tested before the members are read, so that a message that is no object gets the same wording
  // as one with a member left out.
  if (!m.is_object()) engine::JsonFail(at, "a host message has \"object\", \"method\" and \"text\"");
  reader.ReadObject(m, at, [&](const std::string& key, const nlohmann::json& v, const engine::JsonPath& here) {
    // Chooses the string to fill by the key; null marks a key that is not part of a message.
    std::string* field = key == "object"   ? &out.object
                         : key == "method" ? &out.method
                         : key == "text"   ? &out.text
                                           : nullptr;
    if (!field) return false;
    *field = reader.ReadString(v, here);
    ++members;
    return true;
  });
  if (members != 3) engine::JsonFail(at, "a host message has \"object\", \"method\" and \"text\"");
  return out;
}

// The events of an "inputs" line, read as every authored value is (engine/content/json_read.h):
// coordinates finite 32-bit numbers, pointer ids 32-bit integers, nothing unknown. A fault
// throws JsonError at its path in the line's list.
std::vector<RecordedEvent> ReadInputs(const std::string& text) {
  const engine::JsonReader reader;
  const engine::JsonPath root;
  // Parsing with exceptions off turns malformed text into a discarded value, so syntax faults also
  // leave as JsonError, the one type CheckInputs catches.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_array()) engine::JsonFail(root, "expected a JSON list of input events");
  std::vector<RecordedEvent> out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const nlohmann::json& e = j[i];
    const engine::JsonPath at(root, i);
    if (!e.is_object()) engine::JsonFail(at, "an input event is a JSON object");
    // The first of these keys that is present decides the kind, and the reader for that kind takes
    // no other keys: an event with both "pointer" and "key" is read as a pointer, where "key" is
    // unknown.
    if (e.contains("pointer")) {
      out.emplace_back(ReadPointer(reader, e, at));
    } else if (e.contains("key")) {
      reader.ReadObject(e, at, [&](const std::string& key, const nlohmann::json& v, const engine::JsonPath& here) {
        if (key != "key") return false;
        const std::string name = reader.ReadString(v, here);
        const std::optional<engine::Key> k = engine::KeyFromName(name);
        if (!k) engine::JsonFail(here, "unknown key \"" + name + "\"");
        out.emplace_back(*k);
        return true;
      });
    } else if (e.contains("text")) {
      reader.ReadObject(e, at, [&](const std::string& key, const nlohmann::json& v, const engine::JsonPath& here) {
        if (key != "text") return false;
        out.emplace_back(reader.ReadString(v, here));
        return true;
      });
    } else if (e.contains("message")) {
      reader.ReadObject(e, at, [&](const std::string& key, const nlohmann::json& v, const engine::JsonPath& here) {
        if (key != "message") return false;
        out.emplace_back(ReadMessage(reader, v, here));
        return true;
      });
    } else {
      engine::JsonFail(at, "an input event is a pointer, a key, text or a message");
    }
  }
  return out;
}

// Why the line cannot be replayed ("/0/x: expected a finite number"), or nothing.
std::optional<std::string> CheckInputs(const std::string& text) {
  // Reads the whole line and drops the events; only the faults matter here. The action reads the
  // line again when it runs. An empty path means the list itself and is shown as "/".
  try {
    ReadInputs(text);
    return std::nullopt;
  } catch (const engine::JsonError& e) {
    return (e.path.empty() ? std::string("/") : e.path) + ": " + e.problem;
  }
}

// Queues the events in list order, the player's on the input and the host's messages on the inbox.
// The last branch takes what remains to be a message, so a further kind in RecordedEvent needs its
// own branch before it.
void Deliver(const std::vector<RecordedEvent>& events, engine::World& world) {
  for (const RecordedEvent& e : events) {
    if (const auto* p = std::get_if<engine::PointerEvent>(&e))
      world.input().QueuePointer(*p);
    else if (const auto* k = std::get_if<engine::Key>(&e))
      world.input().PressKey(*k);
    else if (const auto* t = std::get_if<std::string>(&e))
      world.input().QueueText(*t);
    else
      world.inbox().Post(std::get<engine::InboxMessage>(e));
  }
}

// A character's place is its six-bit value, for encoding and decoding alike. The decoder searches
// 64 characters, which leaves out the terminating zero.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// ---- base64 ------------------------------------------------------------------------------

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes make 24 bits, cut into four groups of six. Bytes past the end count as zero, and
    // digits that would hold only such bits become '='. The single byte 0x4D gives n = 0x4D0000,
    // the values 19 and 16, and so "TQ==".
    const std::uint32_t n = (std::uint32_t(bytes[i]) << 16) |
                            (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// The strict reverse of Base64Encode: blanks, line breaks and missing padding are refused. Empty
// text gives an empty list, not a failure.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t n = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      std::uint32_t v = 0;
      // Padding counts only as the third or fourth character of the last group; elsewhere '=' goes
      // to the alphabet search and fails there.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
      } else {
        const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
        // After a '=' only another one may follow, so "TQ=A" is refused.
        if (!at || pad) return std::nullopt;
        v = static_cast<std::uint32_t>(at - kAlphabet);
      }
      n = (n << 6) | v;
    }
    // Each '=' stands for one byte less: "TQ==" has two, so only the top byte, 0x4D, is kept.
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  }
  return out;
}

// ---- recording ---------------------------------------------------------------------------

namespace {

// The profile and the wardrobe as the game loaded them (once per process): what the session
// plays on. The wardrobe first: its load loads the profile, and may complete a purchase there.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> LoadedSaves() {
  // A statement of its own because a braced list is evaluated from left to right: written inside
  // the return, the wardrobe would load after the profile had been read.
  std::vector<std::uint8_t> clothes = Nrbf::Write(ClothesManager::Instance().Data().ToRecord());
  return {Nrbf::Write(ToRecord(UserManager::Instance().UserInfoData())), std::move(clothes)};
}

}  // namespace

// The saves are copied here, so the recorder has to be made before play changes them; the copies
// are what a replay starts from.
SessionRecorder::SessionRecorder(engine::World& world) : world_(world) { std::tie(profile_, clothes_) = LoadedSaves(); }

// To be called once for each frame, before the World runs it: the script time taken here is the
// moment the frame begins, and its input line is later written with that time.
void SessionRecorder::BeforeFrame(float frameSeconds, const std::vector<engine::InputRecord>& input) {
  Frame f{ScriptTime(world_), frameSeconds, {}};
  // The host's messages are delivered this frame; they are looked at and put back in order.
  std::vector<engine::InboxMessage> messages = world_.inbox().Take();
  // Nothing was taken from the inbox in this case, so nothing has to be put back. The entry is
  // still kept, since a replay needs the duration of quiet frames too.
  if (input.empty() && messages.empty()) {  // most frames
    frames_.push_back(std::move(f));
    return;
  }
  // Pointers in the UI's reference pixels, so that a replay on the reference screen hits the same.
  const engine::ScreenSize screen = world_.platform().screen;
  // One factor, from the widths, serves both axes. If the reference were 1000 wide and the window
  // 500, the factor would be 2 and a touch at (100, 300) would be recorded at (200, 600). Without
  // a window the coordinates are kept as they are.
  const float scale =
      screen.empty() ? 1.0f : engine::ui::Canvas::kDefaultReferenceResolution.x / static_cast<float>(screen.width);
  json events = json::array();
  for (const engine::InputRecord& r : input) {
    if (const auto* p = std::get_if<engine::PointerEvent>(&r))
      events.push_back({{"pointer", kPhaseNames[static_cast<int>(p->phase)]},
                        {"x", p->screen.x * scale},
                        {"y", p->screen.y * scale},
                        {"id", p->pointerId}});
    else if (const auto* k = std::get_if<engine::Key>(&r))
      events.push_back({{"key", std::string(engine::KeyName(*k))}});
    else if (const auto* t = std::get_if<std::string>(&r))
      events.push_back({{"text", *t}});
  }
  // Taking the messages emptied the inbox, so each is posted again in the order taken; without
  // that, recording would keep the host's replies from the game.
  for (const engine::InboxMessage& m : messages) {
    events.push_back({{"message", {{"object", m.object}, {"method", m.method}, {"text", m.text}}}});
    world_.inbox().Post(m);
  }
  // An empty string marks a frame without events, for which Text writes no "inputs" line.
  if (!events.empty()) f.inputs = Dump(events);
  frames_.push_back(std::move(f));
}

// Builds the script from the frames so far without changing them, so it can be asked for in the
// middle of a session. The `closing` lines come without a time; each gets the current one in
// front.
std::string SessionRecorder::Text(const std::vector<std::string>& closing) const {
  std::ostringstream out;
  out << "# A recorded session: build/orvane --headless --script FILE replays it (with the session's --assets).\n";
  out << "#@ host recorded\n";
  out << "#@ profile " << Base64Encode(profile_) << '\n';
  out << "#@ clothes " << Base64Encode(clothes_) << '\n';
  // Nothing reaches the game before the first frame; what came for it is delivered as soon as a
  // replay can, after that frame.
  if (!frames_.empty() && !frames_[0].inputs.empty())
    out << Exact(frames_[0].before) << " inputs " << frames_[0].inputs << '\n';
  // Starts at 1, as the first frame's duration is not written. Durations go out in groups, each
  // ahead of its own inputs, so that they are known before the frames they belong to. With five to
  // a line, twelve frames give lines starting at frames 1, 6 and 11, the last with a single
  // duration.
  for (std::size_t first = 1; first < frames_.size(); first += kFramesPerLine) {
    const std::size_t end = std::min(frames_.size(), first + kFramesPerLine);
    out << Exact(frames_[first].before) << " frames";
    for (std::size_t i = first; i < end; ++i) out << ' ' << ExactFloat(frames_[i].seconds);
    out << '\n';
    // The time is that of the input's own frame, not of the group, and is written exactly: a
    // rounded one could fall due a frame early or late.
    for (std::size_t i = first; i < end; ++i)
      if (!frames_[i].inputs.empty()) out << Exact(frames_[i].before) << " inputs " << frames_[i].inputs << '\n';
  }
  for (const std::string& line : closing) out << Exact(ScriptTime(world_)) << ' ' << line << '\n';
  out << Exact(ScriptTime(world_)) << " quit\n";
  return out.str();
}

// Writes the script without closing lines. The text is complete before the file is touched, and
// `error`, which may be null, is set only on failure.
bool SessionRecorder::Write(const std::filesystem::path& file, std::string* error) const {
  const std::string text = Text();
  std::string why;
  if (engine::ReplaceFile(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, why)) return true;
  if (error) *error = "Cannot write the recording: " + why;
  return false;
}

// ---- replaying ---------------------------------------------------------------------------

void AddRecordingActions(ScriptActions& actions) {
  using Kind = ScriptArgKind;
  actions.Add("frames",
              {{{Kind::Text, "SECONDS..."}},
               [](const ScriptLine& l) -> std::optional<std::string> {
                 std::string why;
                 if (!ParseFrameTimes(l.Str(0), &why)) return why;
                 return std::nullopt;
               }},
              [](ScriptContext& c) {
                // Relies on the check above having accepted the line, and so uses the result
                // without testing it.
                const std::optional<std::vector<float>> times = ParseFrameTimes(c.line.Str(0), nullptr);
                // Added at the end, so that durations still waiting from an earlier line keep
                // their turn.
                c.frameTimes.insert(c.frameTimes.end(), times->begin(), times->end());
                return StepResult::Done();
              });
  actions.Add("inputs", {{{Kind::Text, "JSON"}}, [](const ScriptLine& l) { return CheckInputs(l.Str(0)); }},
              [](ScriptContext& c) {
                // Delivered by the next frame, as the session's front end queued it.
                if (c.calls == 0) Deliver(ReadInputs(c.line.Str(0)), c.world);
                // The first call queues the events and stays pending, which leaves room for the
                // frame that takes them; the second call ends the step. Events are queued on the
                // first call only, or they would arrive twice.
                return c.calls == 0 ? StepResult::Pending() : StepResult::Done();
              });
}

// Looks for "#@" lines in the whole script, not just at its head; to the script itself they are
// comments. When a mark is repeated, the last one counts. A save that does not decode stays unset
// and fills `error`, if given, while reading goes on.
ReplaySetup ReadReplaySetup(std::string_view script, std::string* error) {
  ReplaySetup setup;
  std::istringstream in{std::string(script)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string mark, what, value;
    words >> mark >> what >> value;
    // The mark has to be a word of its own: "#@host" is passed over like an ordinary comment.
    if (mark != "#@") continue;
    if (what == "host" && value == "recorded") setup.hostRecorded = true;
    if (what == "profile") {
      setup.profile = Base64Decode(value);
      if (!setup.profile && error) *error = "the recorded profile is not base64";
    }
    if (what == "clothes") {
      setup.clothes = Base64Decode(value);
      if (!setup.clothes && error) *error = "the recorded wardrobe is not base64";
    }
  }
  return setup;
}

// The flag is set either way, to false for a script without the host mark, while the starting
// saves are touched only where the script brings its own.
void ApplyReplaySetup(const ReplaySetup& setup, engine::World& world) {
  world.System<HostSetup>().repliesRecorded = setup.hostRecorded;
  if (setup.profile) world.System<StartingProfile>().bytes = *setup.profile;
  if (setup.clothes) world.System<StartingClothes>().bytes = *setup.clothes;
}

}  // namespace Orvane
