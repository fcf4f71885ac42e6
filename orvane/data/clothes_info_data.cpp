/*
 * Turns the wardrobe's saved state into a flat record and back. ToRecord writes four fixed members
 * followed by one numbered member per item bought, and FromRecord checks them by position, so the
 * two must change together. FromRecord returns either a complete value or nothing with a reason in
 * `error`; a half-filled result never leaves it.
 */
#include "orvane/data/clothes_info_data.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <variant>

namespace Orvane {
namespace {

constexpr const char* kOwnedPrefix = "owned";

std::string OwnedName(std::size_t i) { return kOwnedPrefix + std::to_string(i); }

}  // namespace

bool ClothesInfoData::Owns(int id) const { return std::find(owned.begin(), owned.end(), id) != owned.end(); }

SavedRecord ClothesInfoData::ToRecord() const {
  SavedRecord r{kClassName, std::string(GameLibrary::kDisplayName), {}};
  r.members.reserve(4 + owned.size());
  r.members.push_back({"hatID", std::int32_t{hatID}});
  r.members.push_back({"paying", paying});
  r.members.push_back({"payFrom", std::int32_t{payFrom}});
  r.members.push_back({"payTo", std::int32_t{payTo}});
  // The index gives the name, so with ids 2001003 and 3001002 bought the members are owned0 =
  // 2001003 and owned1 = 3001002.
  for (std::size_t i = 0; i < owned.size(); ++i) r.members.push_back({OwnedName(i), std::int32_t{owned[i]}});
  return r;
}

std::optional<ClothesInfoData> ClothesInfoData::FromRecord(const SavedRecord& r, std::string& error) {
  if (r.className != kClassName) {
    error = "class name \"" + r.className + "\" is not \"" + kClassName + "\"";
    return std::nullopt;
  }
  if (r.libraryName != GameLibrary::kDisplayName) {
    error = "library name \"" + r.libraryName + "\" is not \"" + std::string(GameLibrary::kDisplayName) + "\"";
    return std::nullopt;
  }
  constexpr std::size_t kFixed = 4;
  // The lower bound is tested first because sizes are unsigned: with 3 members, 3 - 4 would wrap.
  // The largest record accepted has 10004 members.
  if (r.members.size() < kFixed || r.members.size() - kFixed > kMaxOwned) {
    error = "record has " + std::to_string(r.members.size()) + " members, not 4 and at most " +
            std::to_string(kMaxOwned) + " items";
    return std::nullopt;
  }
  ClothesInfoData out;
  // Each member's name and type in turn; false (and `error`) on the first that is not right.
  auto take = [&](std::size_t i, const std::string& name, auto& field) {
    using Field = std::remove_reference_t<decltype(field)>;
    const RecordMember& m = r.members[i];
    if (m.name != name) {
      error = "member " + std::to_string(i) + " is \"" + m.name + "\", expected \"" + name + "\"";
      return false;
    }
    // The exact alternative is required, with no conversion, so an int stored under "paying" is
    // refused.
    const auto* v = std::get_if<std::conditional_t<std::is_same_v<Field, bool>, bool, std::int32_t>>(&m.value);
    if (!v) {
      error = "member \"" + m.name + "\" has the wrong primitive type";
      return false;
    }
    field = *v;
    return true;
  };
  if (!take(0, "hatID", out.hatID) || !take(1, "paying", out.paying) || !take(2, "payFrom", out.payFrom) ||
      !take(3, "payTo", out.payTo))
    return std::nullopt;
  // With 6 members, two items follow the fixed ones: member 4 must be owned0 and member 5 owned1.
  out.owned.resize(r.members.size() - kFixed);
  std::unordered_set<int> seen;
  for (std::size_t i = 0; i < out.owned.size(); ++i) {
    if (!take(kFixed + i, OwnedName(i), out.owned[i])) return std::nullopt;
    if (!seen.insert(out.owned[i]).second) {
      error = "item " + std::to_string(out.owned[i]) + " is listed twice";
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace Orvane
