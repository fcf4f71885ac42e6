#pragma once
// What the player owns from the wardrobe, and the hat worn: the save file "ClothesInfo" beside
// the profile, an MS-NRBF stream of one record "Orvane.ClothesInfoData" in the game library.
// Its members, in order: "hatID" (int, 0: no hat), "paying" (bool), "payFrom" and "payTo"
// (ints), then one int "owned0", "owned1", ... per item bought, in the order bought. Items that
// cost nothing are owned without being listed.
//
// "paying" marks a purchase whose gold may not have reached the profile yet: a purchase saves
// this file (the item owned, the gold it leaves the player with) before the profile, and clears
// the mark once the profile holds the new gold. A game killed in between finds the mark at its
// next start and takes the gold then, if the profile still holds payFrom (ClothesManager).
#include <optional>
#include <string>
#include <vector>

#include "orvane/core/saved_record.h"

namespace Orvane {

struct ClothesInfoData {
  static constexpr const char* kClassName = "Orvane.ClothesInfoData";
  /// More items than any catalogue holds: a file listing more is not the game's.
  static constexpr std::size_t kMaxOwned = 10000;

  std::vector<int> owned;  // bought, in the order bought; no id twice
  int hatID = 0;           // the hat worn; 0 for none
  bool paying = false;     // a purchase's gold not yet known to be in the profile
  int payFrom = 0;         // the profile's gold before that purchase
  int payTo = 0;           // and after it

  bool Owns(int id) const;

  SavedRecord ToRecord() const;
  /// The data `record` holds: exactly the class, library and members above (names, types,
  /// order), no id twice, at most kMaxOwned. On anything else, nothing and `error` says why.
  static std::optional<ClothesInfoData> FromRecord(const SavedRecord& record, std::string& error);

  friend bool operator==(const ClothesInfoData&, const ClothesInfoData&) = default;
};

}  // namespace Orvane
