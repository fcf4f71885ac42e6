#include "orvane/core/nrbf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

SavedRecord SmallRecord() { return {"A.B", "L", {{"x", std::int32_t{1}}, {"y", true}}}; }

// The stream of SmallRecord, record by record.
const Bytes kSmallStream = {
    0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // header
    0x0C, 0x02, 0x00, 0x00, 0x00, 0x01, 'L',                                                          // library
    0x05, 0x01, 0x00, 0x00, 0x00, 0x03, 'A',  '.',  'B',  0x02, 0x00, 0x00, 0x00,                        // class
    0x01, 'x',  0x01, 'y',                                                                             // names
    0x00, 0x00, 0x08, 0x01, 0x02, 0x00, 0x00, 0x00,                                                   // types
    0x01, 0x00, 0x00, 0x00, 0x01,                                                                     // values
    0x0B,                                                                                             // end
};

std::optional<SavedRecord> Parse(const Bytes& bytes, std::string& error) { return Nrbf::Read(bytes, error); }

TEST(NrbfWriter, LaysOutEveryRecordInOrder) { EXPECT_EQ(Nrbf::Write(SmallRecord()), kSmallStream); }

TEST(NrbfWriter, LongStringsGetMultiByteLengths) {
  // 7-bit groups, low first: 200 = 0xC8 0x01; 20000 = 0xA0 0x9C 0x01.
  for (auto [length, prefix] : std::vector<std::pair<std::size_t, Bytes>>{
           {127, {0x7F}}, {128, {0x80, 0x01}}, {200, {0xC8, 0x01}}, {20000, {0xA0, 0x9C, 0x01}}}) {
    SavedRecord r{"C", std::string(length, 'n'), {}};
    Bytes bytes = Nrbf::Write(r);
    ASSERT_GT(bytes.size(), 22 + prefix.size());
    EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.begin() + 22 + static_cast<long>(prefix.size())), prefix) << length;
    std::string error;
    EXPECT_EQ(Parse(bytes, error), r) << length << ": " << error;
  }
}

TEST(NrbfReader, ReadsBackWhatWasWritten) {
  const std::vector<SavedRecord> records = {
      SmallRecord(),
      {"Orvane.Empty", "Lib", {}},
      {"N.Extremes",
       "Lib, Version=0.0.0.0",
       {{"min", std::numeric_limits<std::int32_t>::min()},
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"zero", std::int32_t{0}},
        {"off", false},
        {"on", true},
        {"minusOne", std::int32_t{-1}}}},
  };
  for (const SavedRecord& r : records) {
    std::string error;
    EXPECT_EQ(Parse(Nrbf::Write(r), error), r) << r.className << ": " << error;
  }
}

TEST(NrbfReader, IgnoresBytesAfterTheEndRecord) {
  Bytes bytes = kSmallStream;
  bytes.insert(bytes.end(), {0x0B, 0xDE, 0xAD, 0x00});
  std::string error;
  EXPECT_EQ(Parse(bytes, error), SmallRecord()) << error;
}

TEST(NrbfReader, RejectsEveryTruncation) {
  for (std::size_t n = 0; n < kSmallStream.size(); ++n) {
    // A copy of exactly n bytes, so a read past the end is caught by the sanitizers.
    Bytes prefix(kSmallStream.begin(), kSmallStream.begin() + static_cast<long>(n));
    std::string error;
    EXPECT_FALSE(Parse(prefix, error)) << n;
    EXPECT_NE(error.find("at offset"), std::string::npos) << n << ": " << error;
  }
}

TEST(NrbfReader, RejectsCorruptBytes) {
  struct Case {
    std::size_t offset;
    std::uint8_t value;
    const char* fault;
  };
  const Case cases[] = {
      {0, 0x01, "header record type"},
      {1, 0x02, "root object id"},
      {5, 0x00, "header id"},
      {9, 0x02, "major version"},
      {13, 0x01, "minor version"},
      {17, 0x0D, "library record type"},
      {18, 0x03, "library id"},
      {22, 0x7F, "length of library name"},
      {22, 0x81, "length of library name"},  // continues into 'L': 0x81 0x4C = 9729 bytes
      {22, 0x00, "class record type"},  // an empty library name: 'L' is read as the next record
      {24, 0x04, "class record type"},
      {25, 0x02, "object id"},
      {29, 0x20, "length of class name"},
      {33, 0x03, "binary type"},        // a third, empty name eats the first type byte
      {33, 0x7F, "member count"},       // more members than bytes could hold
      {36, 0x80, "member count"},       // negative
      {37, 0x7F, "length of member name"},
      {41, 0x01, "binary type"},
      {43, 0x02, "primitive type"},     // a kind the format has but this reader does not take
      {44, 0x12, "primitive type"},
      {45, 0x01, "class library id"},
      {53, 0x02, "boolean value"},
      {54, 0x00, "message end record type"},
      {54, 0x0C, "message end record type"},
  };
  for (const Case& c : cases) {
    Bytes bytes = kSmallStream;
    ASSERT_LT(c.offset, bytes.size());
    bytes[c.offset] = c.value;
    std::string error;
    EXPECT_FALSE(Parse(bytes, error)) << c.offset;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.offset << ": " << error;
  }
}

TEST(NrbfReader, RejectsLengthPrefixesOutsideTheFormat) {
  struct Case {
    Bytes prefix;  // replaces the library name's length byte and 'L'
    const char* fault;
  };
  const Case cases[] = {
      {{0x81, 0x00}, "shortest form"},                  // 1 written in two groups
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "exceeds 31 bits"},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, "exceeds 31 bits"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x07}, "exceeds the"},  // 2^31 - 1: far more than there is
  };
  for (const Case& c : cases) {
    Bytes bytes(kSmallStream.begin(), kSmallStream.begin() + 22);
    bytes.insert(bytes.end(), c.prefix.begin(), c.prefix.end());
    bytes.insert(bytes.end(), kSmallStream.begin() + 24, kSmallStream.end());
    std::string error;
    EXPECT_FALSE(Parse(bytes, error));
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace Orvane
