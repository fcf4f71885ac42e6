#pragma once
// The MS-NRBF binary stream for one saved record whose members are all 32-bit integers or
// booleans: header, library, class with members and types, the values, message end.
// Little-endian; strings carry a 7-bit variable-length byte count. The root object is id 1,
// its library id 2.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orvane/core/saved_record.h"

namespace Orvane::Nrbf {

/// The whole stream for `record`. Throws std::length_error when a name or the member count does
/// not fit the format's 31-bit lengths.
std::vector<std::uint8_t> Write(const SavedRecord& record);

/// Parses exactly the form Write produces (bytes after the message end are ignored). Never
/// reads outside `bytes`; on anything else, nothing and `error` names the fault and its offset.
/// Class, library and member names are not checked against any type here (see FromRecord).
std::optional<SavedRecord> Read(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace Orvane::Nrbf
