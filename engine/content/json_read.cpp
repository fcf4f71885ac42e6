#include "engine/content/json_read.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/color.h"
#include "engine/base/decimal.h"
#include "engine/base/log.h"
#include "engine/base/utf8.h"

namespace engine {
using nlohmann::json;

namespace {

constexpr const char* kColourForms =
    "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\", [r, g, b(, a)] or {\"r\", \"g\", \"b\"(, \"a\")})";

// Builds a document from the parser's events, as the library's own builder does, keeping the
// open containers on a stack of its own: its room (reserved before a container is added) holds
// the document's depth, so that Dismantle needs no memory.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(json& root) : root_(root) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(json::number_integer_t v) { return Add(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Add(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Add(v); }
  bool string(json::string_t& v) { return Add(std::move(v)); }
  bool binary(json::binary_t& v) { return Add(json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool key(json::string_t& k) {
    member_ = &open_.back()->get_ref<json::object_t&>()[std::move(k)];
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;
  }

  // Empties the document leaf first: each value removed is a scalar or an empty container, whose
  // destruction frees and never allocates.
  void Dismantle() {
    open_.clear();
    open_.push_back(&root_);
    while (!open_.empty()) {
      json& n = *open_.back();
      json* last = nullptr;
      if (n.is_array() && !n.empty()) last = &n.back();
      if (n.is_object() && !n.empty()) last = &std::prev(n.get_ref<json::object_t&>().end())->second;
      if (!last) {
        open_.pop_back();
      } else if ((last->is_array() || last->is_object()) && !last->empty()) {
        open_.push_back(last);
      } else if (n.is_array()) {
        n.get_ref<json::array_t&>().pop_back();
      } else {
        auto& members = n.get_ref<json::object_t&>();
        members.erase(std::prev(members.end()));
      }
    }
  }

 private:
  template <class Value>
  json* Place(Value&& v) {
    if (open_.empty()) {
      root_ = std::forward<Value>(v);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.get_ref<json::array_t&>().emplace_back(std::forward<Value>(v));
      return &parent.back();
    }
    *member_ = std::forward<Value>(v);
    return member_;
  }
  template <class Value>
  bool Add(Value&& v) {
    Place(std::forward<Value>(v));
    return true;
  }
  bool Open(json container) {
    // Room for one more level first: a document as deep as the stack has been never outgrows it.
    if (open_.size() + 1 >= open_.capacity()) open_.reserve(2 * open_.capacity() + 16);
    open_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  json& root_;
  std::vector<json*> open_;
  json* member_ = nullptr;
};

// Reads the text a span at a time into the builder, where the library's lexer takes it a
// character at a time (a long level's asset runs to megabytes). It reads what the library reads
// and builds the same values, but gives up (false) at whatever it does not handle itself: every
// fault of the text, and the rare forms (a byte-order mark, a \u escape of a lone surrogate);
// the library then reads the text from the start, so that a fault is reported as the library
// reports it. Containers nest on a stack of its own, never on the call stack.
class Scanner {
 public:
  Scanner(std::string_view text, JsonEvents& out) : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

  bool Run() {
    std::vector<char> open;  // '{' or '[' of each container being read
    SkipBlanks();
    while (true) {
      // A value.
      if (p_ == end_) return false;
      switch (*p_) {
        case '{':
          ++p_;
          if (!out_.StartObject()) return false;
          SkipBlanks();
          if (p_ != end_ && *p_ == '}') {
            ++p_;
            if (!out_.EndObject()) return false;
            break;
          }
          open.push_back('{');
          if (!Key()) return false;
          continue;
        case '[':
          ++p_;
          if (!out_.StartArray()) return false;
          SkipBlanks();
          if (p_ != end_ && *p_ == ']') {
            ++p_;
            if (!out_.EndArray()) return false;
            break;
          }
          open.push_back('[');
          continue;
        case '"': {
          json::string_t v;
          if (!String(v) || !out_.String(v)) return false;
          break;
        }
        case 't':
          if (!Word("true") || !out_.Bool(true)) return false;
          break;
        case 'f':
          if (!Word("false") || !out_.Bool(false)) return false;
          break;
        case 'n':
          if (!Word("null") || !out_.Null()) return false;
          break;
        default:
          if (!Number()) return false;
      }
      // After a value: the next member or element, or the ends of containers.
      while (true) {
        SkipBlanks();
        if (open.empty()) return p_ == end_;
        if (p_ == end_) return false;
        const char c = *p_++;
        if (c == ',') {
          SkipBlanks();
          if (open.back() == '{' && !Key()) return false;
          break;
        }
        if (c != (open.back() == '{' ? '}' : ']')) return false;
        if (!(open.back() == '{' ? out_.EndObject() : out_.EndArray())) return false;
        open.pop_back();
      }
    }
  }

 private:
  void SkipBlanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }

  // `"name":`, and the blanks after it.
  bool Key() {
    if (p_ == end_ || *p_ != '"') return false;
    json::string_t k;
    if (!String(k)) return false;
    SkipBlanks();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    if (!out_.Key(k)) return false;
    SkipBlanks();
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // The four hex digits after "\u"; -1 when they are not.
  int Code() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }
  // Bytes after a lead byte of UTF-8 (the library's ranges: no overlong form, no surrogate, none
  // past U+10FFFF); 0 for a byte that leads nothing.
  bool Utf8() {
    const auto b = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const unsigned char lead = b(0);
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      n = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 2;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 3;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ <= n) return false;
    if (b(1) < lo || b(1) > hi) return false;
    for (int i = 2; i <= n; ++i)
      if (b(i) < 0x80 || b(i) > 0xBF) return false;
    p_ += n + 1;
    return true;
  }

  // A string from its opening quote.
  bool String(json::string_t& out) {
    ++p_;
    while (true) {
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++p_;
        } else if (!Utf8()) {
          return false;
        }
      }
      out.append(run, p_);
      if (p_ == end_ || static_cast<unsigned char>(*p_) < 0x20) return false;
      if (*p_++ == '"') return true;
      if (p_ == end_) return false;
      switch (*p_++) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          const int cp = Code();
          if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            const int low = Code();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(cp) - 0xD800) << 10) +
                                (static_cast<std::uint32_t>(low) - 0xDC00));
          } else {
            AppendUtf8(out, static_cast<char32_t>(cp));
          }
          break;
        }
        default: return false;
      }
    }
  }

  // A number, as the library reads it: an integer that fits 64 bits (signed when negative),
  // else the double the text rounds to (strtod's, in the "C" locale the program keeps).
  bool Number() {
    const char* start = p_;
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    const auto digits = [this] {
      const char* from = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      return static_cast<std::size_t>(p_ - from);
    };
    const char* intStart = p_;
    const std::size_t intDigits = digits();
    if (intDigits == 0 || (intDigits > 1 && *intStart == '0')) return false;
    std::size_t fracDigits = 0;
    bool exponent = false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if ((fracDigits = digits()) == 0) return false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      exponent = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (digits() == 0) return false;
    }
    if (!exponent && fracDigits == 0 && intDigits <= 19) {
      // At most 19 digits: no overflow of 64 bits unsigned.
      std::uint64_t v = 0;
      for (const char* d = intStart; d != p_; ++d) v = v * 10 + static_cast<std::uint64_t>(*d - '0');
      if (!negative) return out_.Unsigned(v);
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
        return out_.Integer(v == 0 ? 0 : static_cast<std::int64_t>(~v + 1));
    }
    if (!exponent && fracDigits == 0 && !negative && intDigits == 20) {
      std::uint64_t v = 0;
      bool fits = true;
      for (const char* d = intStart; d != p_ && fits; ++d) {
        const auto digit = static_cast<std::uint64_t>(*d - '0');
        fits = v <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10;
        v = v * 10 + digit;
      }
      if (fits) return out_.Unsigned(v);
    }
    // A fraction of at most 15 digits and a small power of ten without exponent: both exact in
    // a double, so one division rounds as strtod does. Anything else goes to strtod.
    double value;
    if (!exponent && intDigits + fracDigits <= 15) {
      static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      std::uint64_t m = 0;
      for (const char* d = intStart; d != p_; ++d)
        if (*d != '.') m = m * 10 + static_cast<std::uint64_t>(*d - '0');
      value = static_cast<double>(m) / kTens[fracDigits];
      if (negative) value = -value;
    } else {
      const std::string token(start, p_);
      value = std::strtod(token.c_str(), nullptr);
      if (!std::isfinite(value)) return false;  // the library refuses a number past a double
    }
    return out_.Float(value);
  }

  const char* p_;
  const char* end_;
  JsonEvents& out_;
};

// The scanner's events into a document.
class BuildDocument final : public JsonEvents {
 public:
  explicit BuildDocument(DocumentBuilder& b) : b_(b) {}
  bool Null() override { return b_.null(); }
  bool Bool(bool v) override { return b_.boolean(v); }
  bool Integer(std::int64_t v) override { return b_.number_integer(v); }
  bool Unsigned(std::uint64_t v) override { return b_.number_unsigned(v); }
  bool Float(double v) override { return b_.number_float(v, kNoText); }
  bool String(std::string& v) override { return b_.string(v); }
  bool StartObject() override { return b_.start_object(static_cast<std::size_t>(-1)); }
  bool Key(std::string& k) override { return b_.key(k); }
  bool EndObject() override { return b_.end_object(); }
  bool StartArray() override { return b_.start_array(static_cast<std::size_t>(-1)); }
  bool EndArray() override { return b_.end_array(); }

 private:
  static inline const json::string_t kNoText;
  DocumentBuilder& b_;
};

}  // namespace

bool ScanJson(std::string_view text, JsonEvents& events) { return Scanner(text, events).Run(); }

json ParseJson(std::string_view text) {
  json document;
  {
    DocumentBuilder builder(document);
    BuildDocument events(builder);
    try {
      if (ScanJson(text, events)) return document;
    } catch (const std::bad_alloc&) {
      builder.Dismantle();
      throw;
    }
    builder.Dismantle();  // what it built before it gave up
  }
  document = nullptr;
  DocumentBuilder builder(document);
  try {
    json::sax_parse(text, &builder);
  } catch (const std::bad_alloc&) {
    builder.Dismantle();
    throw;
  }
  return document;
}

std::string JsonPath::str() const {
  std::vector<const JsonPath*> links;
  for (const JsonPath* p = this; p->parent_; p = p->parent_) links.push_back(p);
  std::string out;
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    out += '/';
    const JsonPath& l = **it;
    if (l.index_ != kKey) {
      out += std::to_string(l.index_);
      continue;
    }
    for (char c : l.key_) {
      if (c == '~')
        out += "~0";
      else if (c == '/')
        out += "~1";
      else
        out += c;
    }
  }
  return out;
}

JsonError::JsonError(std::string p, std::string what)
    : std::runtime_error((p.empty() ? "/" : p) + ": " + what), path(std::move(p)), problem(std::move(what)) {}

void JsonFail(const JsonPath& at, std::string problem) { throw JsonError(at.str(), std::move(problem)); }

std::string JsonErrorLine(std::string_view kind, std::string_view file, const JsonError& e) {
  std::string line = "Malformed ";
  line += kind;
  line += ' ';
  line += file;
  line += ": ";
  // From the parts, not what(): a NUL in a name from content would end that text there.
  line += e.path.empty() ? "/" : e.path;
  line += ": ";
  line += e.problem;
  return Printable(line);  // keys, names and file names from content stay on the line
}

JsonReader::JsonReader(UnknownMember unknown) : unknown_(std::move(unknown)) {}

bool JsonReader::ReadBool(const json& v, const JsonPath& at) const {
  if (!v.is_boolean()) JsonFail(at, "expected true or false");
  return v.get<bool>();
}

int JsonReader::ReadInt(const json& v, const JsonPath& at) const {
  if (!v.is_number_integer()) JsonFail(at, "expected an integer");
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      JsonFail(at, "integer out of range");
    return static_cast<int>(v.get<std::uint64_t>());
  }
  const std::int64_t i = v.get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) JsonFail(at, "integer out of range");
  return static_cast<int>(i);
}

int JsonReader::ReadInt(const json& v, const JsonPath& at, int min, int max) const {
  const int i = ReadInt(v, at);
  if (i < min || i > max)
    JsonFail(at, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
  return i;
}

float JsonReader::ReadFloat(const json& v, const JsonPath& at) const {
  if (!v.is_number()) JsonFail(at, "expected a number");
  const double d = v.get<double>();
  // Checked before the narrowing: a double beyond the float range has no float value.
  if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    throw JsonNumberError(at.str(), "number out of range (not a finite 32-bit float)");
  return static_cast<float>(d);
}

float JsonReader::ReadFloat(const json& v, const JsonPath& at, float min, float max) const {
  const float f = ReadFloat(v, at);
  if (f >= min && f <= max) return f;
  constexpr float kHighest = std::numeric_limits<float>::max();
  if (max >= kHighest) JsonFail(at, "expected a number, " + ShortestText(min) + " or more");
  if (min <= -kHighest) JsonFail(at, "expected a number, " + ShortestText(max) + " or less");
  JsonFail(at, "expected a number from " + ShortestText(min) + " to " + ShortestText(max));
}

std::string JsonReader::ReadString(const json& v, const JsonPath& at) const {
  if (!v.is_string()) JsonFail(at, "expected a string");
  return v.get<std::string>();
}

void JsonReader::ReadFloats(const json& v, const JsonPath& at, std::span<float> out, std::size_t required) const {
  static constexpr std::string_view kAxes[] = {"x", "y", "z"};
  const std::size_t n = out.size();
  if (v.is_array()) {
    if (v.size() < required || v.size() > n) {
      const std::string count =
          required == n ? std::to_string(n) : std::to_string(required) + " or " + std::to_string(n);
      JsonFail(at, "expected " + count + " numbers");
    }
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = ReadFloat(v[i], JsonPath(at, i));
    return;
  }
  if (!v.is_object())
    JsonFail(at, n == 2 ? "expected a vector ([x, y] or {\"x\", \"y\"})"
                        : "expected a vector ([x, y, z] or {\"x\", \"y\", \"z\"})");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const JsonPath here(at, it.key());
    std::size_t axis = 0;
    while (axis < n && kAxes[axis] != it.key()) ++axis;
    if (axis == n)
      Unknown(here);
    else
      out[axis] = ReadFloat(*it, here);
  }
}

Vec2 JsonReader::ReadVec2(const json& v, const JsonPath& at, Vec2 keep) const {
  float f[2] = {keep.x, keep.y};
  ReadFloats(v, at, f, 2);
  return {f[0], f[1]};
}

Vec3 JsonReader::ReadVec3(const json& v, const JsonPath& at, Vec3 keep, bool zOptional) const {
  float f[3] = {keep.x, keep.y, keep.z};
  ReadFloats(v, at, f, zOptional ? 2 : 3);
  return {f[0], f[1], f[2]};
}

Color JsonReader::ReadColor(const json& v, const JsonPath& at) const {
  float ch[4] = {1, 1, 1, 1};
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') JsonFail(at, kColourForms);
    const std::optional<Color> c = ParseHexColor(s);
    if (!c) JsonFail(at, "bad hex digit in colour");
    return *c;
  }
  if (v.is_array()) {
    if (v.size() != 3 && v.size() != 4) JsonFail(at, kColourForms);
    for (std::size_t i = 0; i < v.size(); ++i) ch[i] = ReadFloat(v[i], JsonPath(at, i), 0, 1);
    return {ch[0], ch[1], ch[2], ch[3]};
  }
  if (v.is_object()) {
    static constexpr std::string_view kChannels[] = {"r", "g", "b", "a"};
    bool given[4] = {};
    for (auto it = v.begin(); it != v.end(); ++it) {
      const JsonPath here(at, it.key());
      std::size_t c = 0;
      while (c < 4 && kChannels[c] != it.key()) ++c;
      if (c == 4) {
        Unknown(here);
        continue;
      }
      ch[c] = ReadFloat(*it, here, 0, 1);
      given[c] = true;
    }
    if (!given[0] || !given[1] || !given[2]) JsonFail(at, "expected the channels \"r\", \"g\" and \"b\"");
    return {ch[0], ch[1], ch[2], ch[3]};
  }
  JsonFail(at, kColourForms);
}

std::vector<float> JsonReader::ReadFloatList(const json& v, const JsonPath& at) const {
  if (!v.is_array()) JsonFail(at, "expected a list of numbers");
  std::vector<float> out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out.push_back(ReadFloat(v[i], JsonPath(at, i)));
  return out;
}

std::vector<std::string> JsonReader::ReadStringList(const json& v, const JsonPath& at) const {
  if (!v.is_array()) JsonFail(at, "expected a list of strings");
  std::vector<std::string> out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out.push_back(ReadString(v[i], JsonPath(at, i)));
  return out;
}

void JsonReader::ExpectObject(const json& v, const JsonPath& at) const {
  if (!v.is_object()) JsonFail(at, "expected an object");
}

void JsonReader::ReadObject(const json& v, const JsonPath& at, const MemberRead& read) const {
  ExpectObject(v, at);
  for (auto it = v.begin(); it != v.end(); ++it) {
    const JsonPath here(at, it.key());
    if (!read(it.key(), *it, here)) Unknown(here);
  }
}

void JsonReader::ExpectDepth(const json& v, const JsonPath& at, std::size_t limit) const {
  // An explicit stack: the point is to refuse content too deep for recursion.
  std::vector<std::pair<const json*, std::size_t>> stack{{&v, 0}};
  while (!stack.empty()) {
    const auto [j, depth] = stack.back();
    stack.pop_back();
    if (!j->is_structured()) continue;
    if (depth + 1 > limit) JsonFail(at, "nested more than " + std::to_string(limit) + " levels deep");
    for (const json& child : *j) stack.emplace_back(&child, depth + 1);
  }
}

void JsonReader::Unknown(const JsonPath& at) const {
  if (!unknown_) JsonFail(at, "unknown key");
  unknown_(at);
}

}  // namespace engine
