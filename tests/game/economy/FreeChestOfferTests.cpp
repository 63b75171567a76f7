// The chest-refresh offer: its video needs allowance and a ready video; a watched video spends
// one unit in the step that puts the chest on the stage, and leaves the free chest's cooldown be.
#include "game/economy/chests/PendingChest.h"
#include "game/economy/freechests/FreeChestOffer.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/TimersManager.h"
#include "engine/storage/KeyValueStore.h"

#include "ChestTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ChestTest;
using namespace Frostmere::Runtime::Features::FreeChests::UI;
using Frostmere::LocalStorage;

namespace {

struct Videos final : Frostmere::Runtime::Features::Chests::UI::IChestAdverts {
    bool ready = true;
    int shown = 0;
    bool HasRewardedVideo() const override { return ready; }
    bool ShowRewardedVideo(const std::string&, std::function<void(bool)> onResult) override {
        ++shown;
        // Reports a fully watched video before returning, so the whole reward path runs inside the
        // click and the test can check its result on the next line.
        onResult(true);
        return true;
    }
    void ShowInterstitial(const std::string&) override {}
    void RewardedOffer(const std::string&, const std::string&, const std::string&, const std::string&) override {}
};

TEST(FreeChestOffer, AWatchedVideoSpendsOneUnitWithTheChestAndNothingWithoutAllowance) {
    TestSupport::TempDir dir;
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
    {
        // The inner scope destroys the stage, timers and allowance before the store they worked
        // with is taken away at the end.
        Stage stage;
        Frostmere::TimersManager timers;
        Frostmere::RestorableCurrency allowance(
            timers, "chest_refresh", "Refresh", 2, [] { return 2; }, [] { return 3600; }, [] { return 1; });
        Videos videos;
        Engine::GameObject& o = stage.scene.CreateObject("Offer");
        auto& popup = o.AddComponent<FreeChestOfferView>();
        popup._currency = &allowance;
        popup._adverts = &videos;
        auto& controller = o.AddComponent<FreeChestOfferController>();
        controller._currency = &allowance;
        controller._chestConfig = &stage.chest;
        controller.Construct(stage.service, nullptr, &popup, &videos);

        popup.onClickWatchVideo();
        EXPECT_EQ(videos.shown, 1);
        EXPECT_TRUE(stage.service->IsOpen());
        // The allowance started at 2 and the chest cost one unit: 2 - 1 = 1.
        EXPECT_EQ(allowance.Value(), 1);
        EXPECT_EQ(Frostmere::Runtime::Features::Chests::PendingChest::Read()->reason, "chest_refresh_offer");
        // Takes the reward and hides the stage, so that the last IsOpen check can only be about
        // the later clicks.
        stage.service->GetReward("btn_continue", "Regular Chest", "regular_chest").Forget();
        stage.Frames(12);
        stage.service->Hide(Frostmere::GameState::Menu);

        // Uses up the last unit, 1 - 1 = 0, while a video is still ready: only the allowance can
        // stop the next click.
        allowance.AddValue(-1, false);
        popup.onClickWatchVideo(); // no allowance left: no video
        EXPECT_EQ(videos.shown, 1);
        // Back to one unit, so that this time the missing video alone blocks the click.
        allowance.AddValue(1, false);
        videos.ready = false;
        popup.onClickWatchVideo(); // no video ready
        // Still the one video from the first click; neither refused click reached the adverts.
        EXPECT_EQ(videos.shown, 1);
        EXPECT_FALSE(stage.service->IsOpen());
    }
    LocalStorage::SetStore(nullptr);
}

} // namespace
