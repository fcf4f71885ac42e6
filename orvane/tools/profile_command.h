#pragma once
// `orvane profile`: shows the player's profile for players and support.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Orvane {

class UserInfoData;
struct ClothesInfoData;

/// The profile's fields as the command prints them: name and text ("true"/"false", decimal
/// integers), in file order.
std::vector<std::pair<std::string, std::string>> ProfileFields(const UserInfoData& data);
/// The wardrobe's fields as the command prints them, after the profile's: "owned", the items
/// bought in the order bought, comma-separated ("none" for none), and "hatID".
std::vector<std::pair<std::string, std::string>> ClothesFields(const ClothesInfoData& data);

/// Loads the profile of `dataDir` as the game does (creating the default one when there is
/// none) and the wardrobe beside it, in a World of its own, and prints their fields as
/// name=value lines, the profile's in file order, then the wardrobe's. A save file that cannot
/// be read is reported on `err` and left as it is; returns 2 then, else 0. An empty `dataDir`
/// means the default data folder.
int RunProfileCommand(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace Orvane
