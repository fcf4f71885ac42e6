/*
 * Turns a SavedRecord into a byte stream and back. Write appends the sections in a fixed order
 * through Writer, a growing byte buffer; Read walks the same order through Reader, a cursor over
 * the caller's bytes. Names, binary types, primitive types and values are four separate runs over
 * the members, so Read sizes the member list first and then fills it pass by pass. A Reader step
 * that fails stores a message in the caller's error string and returns false, so Read can chain
 * steps and leave at the first fault.
 */
#include "orvane/core/nrbf.h"

#include <limits>
#include <stdexcept>

namespace Orvane::Nrbf {
namespace {

enum RecordType : std::uint8_t {
  kSerializationHeader = 0,
  kClassWithMembersAndTypes = 5,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
};
constexpr std::uint8_t kBinaryTypePrimitive = 0;
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
constexpr std::int32_t kLibraryId = 2;
// Smallest encoding of one member: name length byte, binary type, primitive type, a boolean.
constexpr std::size_t kMinBytesPerMember = 4;

class Writer {
 public:
  void Byte(std::uint8_t b) { out_.push_back(b); }
  void Int32(std::int32_t v) {
    // The shifts work on the unsigned bit pattern, so negative values need no special case: -1
    // goes out as FF FF FF FF and 1 as 01 00 00 00.
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void String(const std::string& s) {
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw std::length_error("string of " + std::to_string(s.size()) + " bytes is too long for the stream");
    auto n = static_cast<std::uint32_t>(s.size());
    // Seven bits per byte, lowest group first, the high bit set while more follow: 300 becomes AC
    // 02. Testing at the end makes an empty string still write its one zero length byte.
    do {
      std::uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      out_.push_back(b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::string& error) : bytes_(bytes), error_(error) {}

  // Cannot wrap below zero: pos_ moves forward only after a check against this value, so it never
  // passes the end.
  std::size_t remaining() const { return bytes_.size() - pos_; }

  std::size_t pos() const { return pos_; }
  /// Records the fault, at offset `at` (default: the current one).
  bool Fail(const std::string& what, std::size_t at = std::string::npos) {
    error_ = what + " at offset " + std::to_string(at == std::string::npos ? pos_ : at);
    // The constant result lets a caller report and leave in a single return statement.
    return false;
  }
  bool Byte(std::uint8_t& out, const char* what) {
    if (remaining() < 1) return Fail(std::string("stream ends before ") + what);
    out = bytes_[pos_++];
    return true;
  }
  bool Int32(std::int32_t& out, const char* what) {
    if (remaining() < 4) return Fail(std::string("stream ends before ") + what);
    std::uint32_t u = 0;
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more is not
    // shifted into the sign bit of an int.
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    out = static_cast<std::int32_t>(u);
    pos_ += 4;
    return true;
  }
  bool ExpectByte(std::uint8_t expected, const char* what) {
    std::size_t at = pos_;
    std::uint8_t b = 0;
    if (!Byte(b, what)) return false;
    if (b == expected) return true;
    // Steps back so that the message gives the offset of the unexpected byte itself, not of the
    // one after it.
    pos_ = at;
    return Fail(std::string(what) + " is " + std::to_string(b) + ", expected " + std::to_string(expected));
  }
  bool ExpectInt32(std::int32_t expected, const char* what) {
    std::size_t at = pos_;
    std::int32_t v = 0;
    if (!Int32(v, what)) return false;
    if (v == expected) return true;
    pos_ = at;
    return Fail(std::string(what) + " is " + std::to_string(v) + ", expected " + std::to_string(expected));
  }
  /// A length-prefixed string: at most five 7-bit groups, the shortest encoding, a length that
  /// fits 31 bits and the bytes still left.
  bool String(std::string& out, const char* what) {
    std::size_t at = pos_;
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b, what)) return false;
      // The fifth group starts at bit 28, so only its low three bits fit into 31. The mask also
      // covers the continuation bit, which is why the loop never reaches a sixth byte.
      if (i == 4 && (b & 0xF8)) {
        pos_ = at;
        return Fail(std::string("length of ") + what + " exceeds 31 bits");
      }
      length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) {
        // A final zero group adds nothing: 85 00 would mean 5 just as 05 does. Refusing it leaves
        // one encoding per length, the one Writer::String produces. A lone 00 is still the valid
        // empty string.
        if (i > 0 && b == 0) {
          pos_ = at;
          return Fail(std::string("length of ") + what + " is not in its shortest form");
        }
        break;
      }
    }
    // Tested before the copy, so a false length can cause neither a read past the end nor a large
    // allocation.
    if (length > remaining()) {
      pos_ = at;
      return Fail(std::string("length of ") + what + " (" + std::to_string(length) + ") exceeds the " +
                  std::to_string(remaining()) + " bytes left");
    }
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::string& error_;
};

}  // namespace

std::vector<std::uint8_t> Write(const SavedRecord& record) {
  // Checked before anything is written, because the count is narrowed to 32 bits further down.
  if (record.members.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("too many members for the stream");
  Writer w;
  w.Byte(kSerializationHeader);
  w.Int32(kRootId);
  w.Int32(kHeaderId);
  w.Int32(kMajorVersion);
  w.Int32(kMinorVersion);

  w.Byte(kBinaryLibrary);
  w.Int32(kLibraryId);
  w.String(record.libraryName);

  w.Byte(kClassWithMembersAndTypes);
  // Repeats the root id given in the header, which ties this object to it.
  w.Int32(kRootId);
  w.String(record.className);
  w.Int32(static_cast<std::int32_t>(record.members.size()));
  for (const RecordMember& m : record.members) w.String(m.name);
  // All binary type bytes come before the first primitive type code, so this loop and the next
  // cannot be merged.
  for (std::size_t i = 0; i < record.members.size(); ++i) w.Byte(kBinaryTypePrimitive);
  for (const RecordMember& m : record.members) w.Byte(static_cast<std::uint8_t>(m.type()));
  w.Int32(kLibraryId);

  for (const RecordMember& m : record.members) {
    // The alternative held by the variant decides the width, one byte or four.
    // RecordMember::type() makes the same test, so the code written above matches the value.
    if (const bool* b = std::get_if<bool>(&m.value))
      w.Byte(*b ? 1 : 0);
    else
      w.Int32(std::get<std::int32_t>(m.value));
  }
  w.Byte(kMessageEnd);
  return w.Take();
}

std::optional<SavedRecord> Read(std::span<const std::uint8_t> bytes, std::string& error) {
  Reader r(bytes, error);
  SavedRecord out;

  // The chain stops at the first failure, so later steps neither read on nor overwrite its
  // message.
  if (!r.ExpectByte(kSerializationHeader, "header record type") || !r.ExpectInt32(kRootId, "root object id") ||
      !r.ExpectInt32(kHeaderId, "header id") || !r.ExpectInt32(kMajorVersion, "major version") ||
      !r.ExpectInt32(kMinorVersion, "minor version"))
    return std::nullopt;

  if (!r.ExpectByte(kBinaryLibrary, "library record type") || !r.ExpectInt32(kLibraryId, "library id") ||
      !r.String(out.libraryName, "library name"))
    return std::nullopt;

  std::int32_t count = 0;
  if (!r.ExpectByte(kClassWithMembersAndTypes, "class record type") || !r.ExpectInt32(kRootId, "object id") ||
      !r.String(out.className, "class name") || !r.Int32(count, "member count"))
    return std::nullopt;
  // Must come before the cast to an unsigned size below, which would turn -1 into a huge count.
  if (count < 0) {
    r.Fail("member count " + std::to_string(count) + " is negative");
    return std::nullopt;
  }
  // Bounds the allocation below by what the bytes left could possibly hold.
  if (static_cast<std::size_t>(count) > r.remaining() / kMinBytesPerMember) {
    // With 10 bytes left, for example, 10 / 4 allows at most 2 members.
    r.Fail("member count " + std::to_string(count) + " cannot fit the " + std::to_string(r.remaining()) +
           " bytes left");
    return std::nullopt;
  }
  out.members.resize(static_cast<std::size_t>(count));
  for (RecordMember& m : out.members)
    if (!r.String(m.name, "member name")) return std::nullopt;
  for (std::int32_t i = 0; i < count; ++i)
    if (!r.ExpectByte(kBinaryTypePrimitive, "binary type")) return std::nullopt;
  for (RecordMember& m : out.members) {
    // Kept because Byte moves on; the message below should point at the code, not behind it.
    std::size_t at = r.pos();
    std::uint8_t code = 0;
    if (!r.Byte(code, "primitive type")) return std::nullopt;
    if (code == static_cast<std::uint8_t>(PrimitiveType::Int32)) {
      // The zero is a placeholder. What counts is the alternative the variant now holds, as the
      // value pass below uses it to tell how many bytes to read.
      m.value = std::int32_t{0};
    } else if (code == static_cast<std::uint8_t>(PrimitiveType::Boolean)) {
      m.value = false;
    } else {
      r.Fail("primitive type " + std::to_string(code) + " of member \"" + m.name + "\" is not supported", at);
      return std::nullopt;
    }
  }
  if (!r.ExpectInt32(kLibraryId, "class library id")) return std::nullopt;

  for (RecordMember& m : out.members) {
    if (std::holds_alternative<bool>(m.value)) {
      std::size_t at = r.pos();
      std::uint8_t b = 0;
      if (!r.Byte(b, "boolean value")) return std::nullopt;
      // Only the two bytes Write emits are accepted, so a value that was read is written back
      // unchanged.
      if (b > 1) {
        r.Fail("boolean value " + std::to_string(b) + " of member \"" + m.name + "\" is neither 0 nor 1", at);
        return std::nullopt;
      }
      m.value = b == 1;
    } else {
      std::int32_t v = 0;
      if (!r.Int32(v, "integer value")) return std::nullopt;
      m.value = v;
    }
  }
  if (!r.ExpectByte(kMessageEnd, "message end record type")) return std::nullopt;
  return out;
}

}  // namespace Orvane::Nrbf
