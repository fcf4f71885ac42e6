#pragma once
// `orvane profile`: shows the player's profile for players and support.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Orvane {

class UserInfoData;

/// The profile's fields as the command prints them: name and text ("true"/"false", decimal
/// integers), in file order.
std::vector<std::pair<std::string, std::string>> ProfileFields(const UserInfoData& data);

/// Loads the profile of `dataDir` as the game does (creating the default one when there is
/// none) in a World of its own and prints its fields as name=value lines in file order.
/// A save file that cannot be read is reported on `err` and left as it is; returns 2 then,
/// else 0. An empty `dataDir` means the default data folder.
int RunProfileCommand(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace Orvane
