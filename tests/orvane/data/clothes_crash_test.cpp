// A game killed (SIGKILL) in the middle of a purchase, at every step of every save it makes:
// the wardrobe with the item and the gold it leaves, the profile's gold, the wardrobe paid, the
// profile's character. After the next start the item is owned exactly when its price has left
// the gold, once, and nothing is left of the interrupted save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/util.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;
using testing::ListNames;

constexpr int kGold = 500;
constexpr int kSavesPerPurchase = 4;  // wardrobe, profile (gold), wardrobe, profile (character)

struct KillPoint {
  int save;  // 1-based among the purchase's saves; 0: no kill, the purchase runs to its end
  Util::SaveStep step;
};

// The child: the game on `dataDir`, buying the first character on sale; it dies by SIGKILL at
// `at`, as a process killed there would.
[[noreturn]] void BuyAndDie(const fs::path& dataDir, KillPoint at) {
  engine::World world(engine::WorldOptions{.assetRoots = {ORVANE_ASSETS}, .dataDir = dataDir});
  ClothesManager& clothes = ClothesManager::Instance();
  clothes.Data();  // loaded before the hook: the start saves nothing
  int saves = 0;
  Util::SetSaveStepHookForTesting([&](Util::SaveStep step, const fs::path&) {
    if (step == Util::SaveStep::TempCreated) ++saves;
    if (saves == at.save && step == at.step) ::kill(::getpid(), SIGKILL);
    return true;
  });
  const auto result = clothes.Buy(clothes.Catalogue(ClothesKind::Role).at(1));
  ::_exit(result == ClothesManager::BuyResult::Bought && saves == kSavesPerPurchase ? 0 : 3);
}

TEST(ClothesCrash, APurchaseKilledAtAnySaveIsPaidOnceOrNotAtAll) {
  std::vector<KillPoint> points{{0, Util::SaveStep::TempCreated}};
  for (int save = 1; save <= kSavesPerPurchase; ++save)
    for (Util::SaveStep step : {Util::SaveStep::TempCreated, Util::SaveStep::TempWritten, Util::SaveStep::TempFlushed})
      points.push_back({save, step});

  for (const KillPoint at : points) {
    SCOPED_TRACE("killed at save " + std::to_string(at.save) + ", step " + std::to_string(static_cast<int>(at.step)));
    testing::TempDataDir dir;
    int price = 0, role = 0;
    {
      engine::World first(engine::WorldOptions{.assetRoots = {ORVANE_ASSETS}, .dataDir = dir.path()});
      UserManager::Instance().SetGoldNum(kGold);
      price = ClothesManager::Instance().Catalogue(ClothesKind::Role).at(1).price;
      role = ClothesManager::Instance().Catalogue(ClothesKind::Role).at(1).id;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) BuyAndDie(dir.path(), at);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (at.save == 0)
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    else
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The wardrobe's first save is the purchase: killed before its rename, nothing happened.
    const bool bought = at.save != 1;
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      engine::World next(engine::WorldOptions{.assetRoots = {ORVANE_ASSETS}, .dataDir = dir.path()});
      engine::LogCapture log;
      ClothesManager& clothes = ClothesManager::Instance();
      EXPECT_EQ(clothes.Data().owned, bought ? std::vector<int>{role} : std::vector<int>{});
      EXPECT_EQ(UserManager::Instance().GoldNum(), bought ? kGold - price : kGold);
      EXPECT_FALSE(clothes.Data().paying);
      // Worn only once the last save went through; put on again by hand after any other kill.
      EXPECT_EQ(UserManager::Instance().RoleID(), at.save == 0 ? role : UserInfoData{}.roleID);
      // Killed before the profile's gold was renamed into place: the start takes it.
      const bool settled = start == 1 && at.save == 2;
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, "gold goes from"), settled ? 1u : 0u);
      EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
      const std::vector<std::string> files = ListNames(dir.path() / "GAMEDATA");
      EXPECT_EQ(files,
                bought ? (std::vector<std::string>{"ClothesInfo", "UserInfo"}) : std::vector<std::string>{"UserInfo"})
          << "no temporary file is left";
    }
  }
}

}  // namespace
}  // namespace Orvane
