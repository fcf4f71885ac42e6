/*
 * Keeps the wardrobe: pages of items read on first use, the saved record of what was bought, and
 * the purchases that tie that record to the profile's gold. Pages and record load separately, so
 * browsing the catalogue does not touch the save file. Game calls reach the record through Data,
 * whose load also settles an interrupted purchase, while InspectLoad leaves one as it is.
 * savesToFile_ is settled by the load and decides whether Save writes and, compared with the
 * profile's own state, whether Buy may sell. Buy must save the item before the gold, because
 * SettlePayment relies on finding the mark.
 */
#include "orvane/data/clothes_manager.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/res_manager.h"
#include "orvane/core/save_const.h"
#include "orvane/core/util.h"
#include "orvane/data/clothes_config.h"
#include "orvane/data/user_manager.h"

namespace Orvane {
namespace {

constexpr const char* kUnreadableSuffix = ".unreadable";

// The whole text must be a number that fits an int: "12a" stops early, "" and "99999999999" give
// an error code, and "-5" parses but is refused by the sign test. Leading zeros pass, so "007"
// gives 7.
std::optional<int> DecimalId(std::string_view text) {
  int id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size() || id < 0) return std::nullopt;
  return id;
}

std::string Describe(const ClothesData& d, std::size_t index) {
  return "entry " + std::to_string(index) + " (id \"" + d.id + "\")";
}

}  // namespace

const char* ClothesManager::PageName(ClothesKind kind) {
  switch (kind) {
    case ClothesKind::Role: return "Role";
    case ClothesKind::Hat: return "Hat";
    case ClothesKind::Boss: return "Boss";
  }
  return "";
}

std::string ClothesManager::TemplatePath(ClothesKind kind, int id) {
  switch (kind) {
    case ClothesKind::Role: return SaveConst::ROLE_TEMPLATE_PATH + std::to_string(id);
    case ClothesKind::Hat: return id == 0 ? std::string() : SaveConst::HAT_TEMPLATE_PATH + std::to_string(id);
    case ClothesKind::Boss: return SaveConst::BOSS_TEMPLATE_PATH + std::to_string(id);
  }
  return {};
}

ClothesManager::Page& ClothesManager::PageOf(ClothesKind kind) {
  Page& page = pages_[static_cast<std::size_t>(kind)];
  if (page.read) return page;
  // Marked before loading, so a missing or malformed page is reported once and then stays empty.
  // Items are added only during this first read, which keeps pointers handed out by Find valid.
  page.read = true;
  const std::string path = std::string(SaveConst::CLITHES_CONFIG_PATH) + PageName(kind);
  const std::shared_ptr<const ClothesConfig> config = ResManager::Instance().LoadConfig<ClothesConfig>(path);
  if (!config) {
    engine::LogError("The wardrobe's page " + path + " is missing or malformed: it sells nothing");
    return page;
  }
  page.previewPose = config->previewPose;
  const engine::Resources& store = world().resources();
  for (std::size_t i = 0; i < config->_DataList.size(); ++i) {
    const ClothesData& d = config->_DataList[i];
    auto skip = [&](const std::string& why) {
      engine::LogError(path + ": " + Describe(d, i) + " " + why + "; it is not on sale");
    };
    const std::optional<int> id = DecimalId(d.id);
    if (!id || (*id == 0 && kind != ClothesKind::Hat)) {
      skip("is not an id");
      continue;
    }
    if (d.price < 0) {
      skip("costs less than nothing");
      continue;
    }
    // The path is empty only for hat 0, so wearing no hat can be listed without a template to look
    // up.
    if (const std::string t = TemplatePath(kind, *id); !t.empty() && !store.Exists(t, ".prefab")) {
      skip("has no template " + t);
      continue;
    }
    if (std::any_of(page.items.begin(), page.items.end(), [&](const ClothesItem& it) { return it.id == *id; })) {
      skip("is listed before");
      continue;
    }
    page.items.push_back({kind, *id, d.name, d.price});
  }
  return page;
}

const std::vector<ClothesItem>& ClothesManager::Catalogue(ClothesKind kind) { return PageOf(kind).items; }

const std::string& ClothesManager::PreviewPose(ClothesKind kind) { return PageOf(kind).previewPose; }

const ClothesItem* ClothesManager::Find(ClothesKind kind, int id) {
  for (const ClothesItem& item : PageOf(kind).items)
    if (item.id == id) return &item;
  return nullptr;
}

const ClothesItem* ClothesManager::Listed(int id) const {
  for (const Page& page : pages_)
    for (const ClothesItem& item : page.items)
      if (item.id == id) return &item;
  return nullptr;
}

const ClothesInfoData& ClothesManager::Data() {
  // A game load fills data_ on every path, even after a failed read, so the dereference holds.
  if (!data_) Load(/*forGame=*/true);
  return *data_;
}

ClothesManager::LoadOutcome ClothesManager::InspectLoad() { return Load(/*forGame=*/false); }

void ClothesManager::LoadStarting(const StartingClothes* start) {
  savesToFile_ = false;
  data_.emplace();
  if (!start || start->bytes.empty()) return;
  std::string error;
  const std::optional<SavedRecord> record = Nrbf::Read(start->bytes, error);
  std::optional<ClothesInfoData> read = record ? ClothesInfoData::FromRecord(*record, error) : std::nullopt;
  if (read)
    data_ = std::move(*read);
  else
    engine::LogError("The starting wardrobe cannot be read: " + error + "; this run plays with nothing bought");
}

ClothesManager::LoadOutcome ClothesManager::Load(bool forGame) {
  if (data_) return LoadOutcome::Loaded;
  UserManager& users = UserManager::Instance();
  // The profile first: its load claims the save folder and says whether this run saves there.
  if (forGame) users.UserInfoData();
  // StartingProfile alone decides this: with no StartingClothes the run starts with nothing bought
  // rather than reading the file.
  if (world().FindSystem<StartingProfile>()) {
    LoadStarting(world().FindSystem<StartingClothes>());
    return LoadOutcome::Loaded;
  }
  savesToFile_ = users.SavesToFile();
  std::string error;
  std::optional<ClothesInfoData> read;
  const Util::ReadStatus status = Util::ReadRecord(
      SaveConst::CLOTHES_DATA,
      [&read](const SavedRecord& r, std::string& why) {
        read = ClothesInfoData::FromRecord(r, why);
        return read.has_value();
      },
      error);
  switch (status) {
    case Util::ReadStatus::Read:
      data_ = std::move(*read);
      // data_ is filled before settling, because setting the gold posts an event and a handler
      // asking for Data must not start a second load.
      if (forGame) SettlePayment();
      return LoadOutcome::Loaded;
    // Nothing is written yet; the file first appears with the first save.
    case Util::ReadStatus::Missing: data_.emplace(); return LoadOutcome::Loaded;
    case Util::ReadStatus::BadContent:
      if (forGame && savesToFile_) {
        // The bad file stays for support to look at; the wardrobe starts again.
        std::string why;
        // The fresh wardrobe may take over the file only once the old one is kept under another
        // name, since the next Save writes to the same place.
        if (auto aside = Util::SetAside(SaveConst::CLOTHES_DATA, kUnreadableSuffix, why)) {
          engine::LogError("The wardrobe " + error + "; kept it as \"" + aside->string() +
                           "\" and started with nothing bought");
          data_.emplace();
          return LoadOutcome::Loaded;
        }
        error += "; it cannot be kept aside (" + why + ")";
      }
      break;
    case Util::ReadStatus::Failed: break;
  }
  // No verdict on the file's content, or not this run's folder to change: the file is left be.
  if (!forGame) {
    engine::LogError("The wardrobe " + error + "; it was left as it is");
    return LoadOutcome::Unreadable;
  }
  // Read before it is cleared: true means the profile does save, so the two states now differ and
  // CanSell refuses. If the profile is in memory too, both are false and buying still works.
  const bool sellsNothing = savesToFile_;
  savesToFile_ = false;
  engine::LogError("The wardrobe " + error +
                   "; it was left as it is, and this run keeps a wardrobe in memory that is never saved over it" +
                   (sellsNothing ? " and sells nothing" : ""));
  data_.emplace();
  return LoadOutcome::Loaded;
}

void ClothesManager::SettlePayment() {
  if (!data_->paying || !savesToFile_) return;
  UserManager& users = UserManager::Instance();
  const int gold = users.GoldNum();
  const std::string span = std::to_string(data_->payFrom) + " to " + std::to_string(data_->payTo);
  // Bought for 120 with 500 gold, the mark holds 500 to 380. A profile at 500 has not paid and is
  // set to 380, one at 380 has paid, and one at 700 matches neither and is left alone.
  if (gold == data_->payFrom) {
    engine::LogWarning("A purchase ended before its gold left the profile; the gold goes from " + span + " now");
    users.SetGoldNum(data_->payTo);
  } else if (gold != data_->payTo) {
    engine::LogWarning("A purchase that took the gold from " + span + " was cut short, and the profile holds " +
                       std::to_string(gold) + ", neither; the gold is left as it is");
  }
  // Cleared in all three cases; otherwise a later start that happened to find the gold back at
  // payFrom would take the price again.
  data_->paying = false;
  Save();
}

bool ClothesManager::Owns(const ClothesItem& item) { return item.price == 0 || Data().Owns(item.id); }

int ClothesManager::Worn(ClothesKind kind) {
  switch (kind) {
    case ClothesKind::Role: return UserManager::Instance().RoleID();
    case ClothesKind::Hat: return Data().hatID;
    case ClothesKind::Boss: return UserManager::Instance().BossID();
  }
  return 0;
}

bool ClothesManager::CanSell() {
  // Called for its effect: savesToFile_ starts out true and only means something once a load has
  // run.
  Data();
  // In memory both, or saved both: never gold saved without the item it bought.
  return savesToFile_ == UserManager::Instance().SavesToFile();
}

bool ClothesManager::Save() {
  if (!savesToFile_) return true;
  return Util::SavaData(SaveConst::CLOTHES_DATA, data_->ToRecord());
}

ClothesManager::BuyResult ClothesManager::Buy(const ClothesItem& item) {
  if (Owns(item)) return BuyResult::Owned;
  if (!CanSell()) return BuyResult::CannotSave;
  UserManager& users = UserManager::Instance();
  const int gold = users.GoldNum();
  if (gold < item.price) return BuyResult::TooLittleGold;
  // 1. The item and the gold it leaves, together in this file: from here on the purchase
  //    happens, whatever ends the process.
  ClothesInfoData& data = *data_;
  data.owned.push_back(item.id);
  data.paying = true;
  data.payFrom = gold;
  data.payTo = gold - item.price;
  // A failed save undoes the change in memory, so the item is not owned unpaid. payFrom and payTo
  // can stay, as they are read only while paying is set.
  if (!Save()) {
    data.owned.pop_back();
    data.paying = false;
    return BuyResult::CannotSave;
  }
  // 2. The gold, in the profile. 3. Paid.
  users.SetGoldNum(data.payTo);
  // SetGoldNum saves the profile before it returns, so the mark comes off only after that write
  // was tried.
  data.paying = false;
  Save();
  PutOn(item);
  return BuyResult::Bought;
}

bool ClothesManager::PutOn(const ClothesItem& item) {
  if (!Owns(item)) return false;
  switch (item.kind) {
    case ClothesKind::Role: UserManager::Instance().SetRoleID(item.id); break;
    case ClothesKind::Boss: UserManager::Instance().SetBossID(item.id); break;
    case ClothesKind::Hat:
      data_->hatID = item.id;
      Save();
      break;
  }
  return true;
}

}  // namespace Orvane
