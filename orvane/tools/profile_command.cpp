/*
 * Prints the saved profile and wardrobe as name=value lines. RunProfileCommand sets up a World on
 * the data folder, asks each manager how its load went before reading its data, and lets
 * ProfileFields and ClothesFields turn the data into text.
 */
#include "orvane/tools/profile_command.h"

#include <ostream>

#include "engine/scene/world.h"
#include "orvane/core/save_const.h"
#include "orvane/core/util.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"

namespace Orvane {

std::vector<std::pair<std::string, std::string>> ProfileFields(const UserInfoData& data) {
  // The names and order of the save file.
  const SavedRecord record = ToRecord(data);
  std::vector<std::pair<std::string, std::string>> fields;
  for (const RecordMember& m : record.members) {
    const bool* b = std::get_if<bool>(&m.value);
    // Members are taken to be either bool or 32-bit integer: std::get throws on any other
    // alternative, so a new kind of member needs a branch here.
    fields.emplace_back(m.name, b ? (*b ? "true" : "false") : std::to_string(std::get<std::int32_t>(m.value)));
  }
  return fields;
}

std::vector<std::pair<std::string, std::string>> ClothesFields(const ClothesInfoData& data) {
  std::string owned;
  // The conditional yields `owned` itself both times, so the id lands in the same string, after a
  // comma unless it is the first: 3 and 7 give "3,7".
  for (int id : data.owned) (owned.empty() ? owned : owned += ',') += std::to_string(id);
  return {{"owned", owned.empty() ? "none" : owned}, {"hatID", std::to_string(data.hatID)}};
}

int RunProfileCommand(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  engine::WorldOptions options;
  if (!dataDir.empty()) options.dataDir = dataDir;
  engine::World world(options);

  // A save file that cannot be read is reported and left as it is.
  auto unreadable = [&err](const char* file) {
    const auto path = Util::SavePath(file);
    err << "profile: " << (path ? path->string() : std::string(file)) << " cannot be read; it was left unchanged\n";
    return 2;
  };
  UserManager& users = UserManager::Instance();
  if (users.InspectLoad() == UserManager::LoadOutcome::Unreadable) return unreadable(SaveConst::USER_DATA);
  for (const auto& [name, text] : ProfileFields(users.UserInfoData())) out << name << '=' << text << '\n';
  ClothesManager& clothes = ClothesManager::Instance();
  // By now the profile's lines are already out, so a result of 2 can follow partial output.
  if (clothes.InspectLoad() == ClothesManager::LoadOutcome::Unreadable) return unreadable(SaveConst::CLOTHES_DATA);
  for (const auto& [name, text] : ClothesFields(clothes.Data())) out << name << '=' << text << '\n';
  return 0;
}

}  // namespace Orvane
