#pragma once
// ClothesManager: the wardrobe. Its catalogue (one ClothesConfig per page, Config/Clothes/Role,
// Hat and Boss), what the player owns of it and the hat worn (the save file "ClothesInfo"
// beside the profile, ClothesInfoData), purchases, and putting things on.
//
//   ClothesManager& clothes = ClothesManager::Instance();
//   if (const ClothesItem* coat = clothes.Find(ClothesKind::Role, 2001003))
//     if (clothes.Buy(*coat) == ClothesManager::BuyResult::Bought) ...  // paid once, owned, worn
//
// The file follows the profile (UserManager): it is loaded on first use, after the profile,
// whose load claims the save folder, and saved whole and atomically after every change, but
// only while the profile is saved to its file: never by a second game on the same folder, and
// a replay plays on the wardrobe it carries (StartingClothes), in memory. A file whose bytes
// are not a wardrobe is kept aside ("ClothesInfo.unreadable", or with ".N" added) and the
// wardrobe starts with nothing bought; one that cannot be read for another reason (permission,
// an I/O error, a link or anything but a regular file in its place) is left as it is, the run
// keeps a wardrobe in memory and sells nothing, since what it sold could not be kept.
//
// A purchase writes this file first (the item owned, and the gold it leaves: "paying"), then
// the profile's gold, then this file again (paid). A game that ends in between, however it
// ends, completes the purchase at the next load: the profile still holding the gold from
// before pays it then; the item is never lost and its price never taken twice.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "orvane/core/singleton.h"
#include "orvane/data/clothes_info_data.h"

namespace Orvane {

/// The wardrobe's pages.
enum class ClothesKind { Role, Hat, Boss };
inline constexpr std::array<ClothesKind, 3> kClothesKinds{ClothesKind::Role, ClothesKind::Hat, ClothesKind::Boss};

/// One item on sale, as its page's configuration lists it.
struct ClothesItem {
  ClothesKind kind = ClothesKind::Role;
  int id = 0;  // the template's id; a hat of id 0 is no hat
  std::string name;
  int price = 0;  // gold; 0: owned from the start
};

/// The wardrobe a World starts from instead of the save file, in the save file's bytes (empty:
/// nothing bought). Used with StartingProfile: a replay plays on the wardrobe its session had.
class StartingClothes : public engine::WorldSystem {
 public:
  explicit StartingClothes(engine::World&) {}
  std::vector<std::uint8_t> bytes;
};

class ClothesManager : public MonoSingleton<ClothesManager> {
 public:
  enum class BuyResult {
    Bought,         // paid, owned and worn
    Owned,          // owned already: nothing paid
    TooLittleGold,  // the price is more than the gold: nothing paid
    CannotSave,     // the wardrobe cannot be kept (see above, or its save failed): nothing paid
  };
  /// How a load ended (InspectLoad).
  enum class LoadOutcome { Loaded, Unreadable };

  /// The page's name in its configuration's resource path: "Role", "Hat", "Boss".
  static const char* PageName(ClothesKind kind);
  /// The template an item of the page is drawn from: the page's template folder + id; empty
  /// for no hat.
  static std::string TemplatePath(ClothesKind kind, int id);

  /// The page's items in their listed order, read once. An entry whose id is not a decimal
  /// number, whose template is missing, that is listed twice or whose price is below 0 is left
  /// out with one error line; a missing or malformed configuration gives none (one error line).
  const std::vector<ClothesItem>& Catalogue(ClothesKind kind);
  /// The animator state the page's cards draw their templates in (ClothesConfig::previewPose).
  const std::string& PreviewPose(ClothesKind kind);
  const ClothesItem* Find(ClothesKind kind, int id);

  /// The item of that id on a page already read; never reads one. For watchers.
  const ClothesItem* Listed(int id) const;

  /// The live wardrobe, loaded on first use (see above).
  const ClothesInfoData& Data();
  /// The wardrobe if it is loaded; never loads it. For watchers.
  const ClothesInfoData* Loaded() const { return data_ ? &*data_ : nullptr; }
  /// True when changes reach the save file: false for a wardrobe kept in memory (see above).
  bool SavesToFile() const { return savesToFile_; }
  /// Loads as Data() does, except that a file that cannot be read for any reason is left
  /// exactly as it is and the wardrobe stays not loaded, and an interrupted purchase is left
  /// as it is. For tools that report on a profile.
  LoadOutcome InspectLoad();
  /// Free, or bought.
  bool Owns(const ClothesItem& item);
  /// The id worn on the page: the profile's roleID or bossID, or the hat.
  int Worn(ClothesKind kind);
  /// Whether a purchase would be kept: the wardrobe saves where the profile does.
  bool CanSell();

  /// Buys `item`: when it is not owned, the gold is at least its price and the wardrobe can be
  /// kept, the price is taken from the gold once, the item is owned for good and put on.
  BuyResult Buy(const ClothesItem& item);
  /// Puts on an owned item (the profile's roleID or bossID, saved at once; or the hat, saved
  /// here). False, changing nothing, when it is not owned.
  bool PutOn(const ClothesItem& item);

 private:
  struct Page {
    bool read = false;
    std::vector<ClothesItem> items;
    std::string previewPose;
  };
  Page& PageOf(ClothesKind kind);
  LoadOutcome Load(bool forGame);
  void LoadStarting(const StartingClothes* start);
  /// Completes a purchase the last process did not see to its end.
  void SettlePayment();
  /// Writes the wardrobe (nothing, and true, when it is kept in memory).
  bool Save();

  std::array<Page, kClothesKinds.size()> pages_;
  std::optional<ClothesInfoData> data_;
  bool savesToFile_ = true;  // false: kept in memory (see above)
};

}  // namespace Orvane
