// Interface pieces drawn headless in the whole game: the level loading cover, opaque over the world
// while a level is replaced with the menu in front of it, the festival's last chance and its
// intro with the prize skin's own picture.
#include "engine/render/Camera.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/levels/ILevelsManager.h"
#include "game/liveops/festival/ui/FestivalViews.h"
#include "game/ui/PopupManager.h"
#include "game/levels/LevelLoadingScreen.h"
#include "game/shell/events/LevelEvents.h"
#include "WholeGameShots.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace Frostmere;

class UiPartsShots : public CompositionTest::WholeGameShots {
protected:
    void SetUp() override {
        width = 1280, height = 720;
        Launch();
    }
    // The share of the frame drawn in the cover's colour (its pale blue as the interface draws it).
    double CoverShare() {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!renderer->ReadPixels(rgba, w, h) || w <= 0 || h <= 0) return -1;
        std::size_t hits = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (std::abs(rgba[i] - 199) <= 4 && std::abs(rgba[i + 1] - 211) <= 4 && std::abs(rgba[i + 2] - 227) <= 4) ++hits;
        return static_cast<double>(hits) / (static_cast<double>(w) * h);
    }
};

TEST_F(UiPartsShots, TheCoverHidesTheWorldWhileALevelLoadsAndFadesAfter) {
    auto* cover = game->FindComponent<LevelLoadingScreen>(true);
    ASSERT_NE(cover, nullptr);
    Frames(30);
    Shot("menu-before-load.png");
    const double before = CoverShare();
    ASSERT_GE(before, 0) << "no pixels read";
    int loads = 0, starts = 0;
    Engine::Connection loaded = EventBus<LevelLoadingEndEvent>::Register(&loads,
                                                                         [&loads](const LevelLoadingEndEvent&) { ++loads; });
    Engine::Connection started = EventBus<LevelLoadingStartEvent>::Register(
        &starts, [&starts](const LevelLoadingStartEvent&) { ++starts; });
    auto& levels = container->Resolve<Runtime::Features::Levels::ILevelsManager>();
    levels.LoadLevel("level_2");
    for (int i = 0; i < 120 && starts == 0; ++i) Frames(1);
    ASSERT_GT(starts, 0) << "the level never started loading";
    Frames(1);
    EXPECT_GT(cover->Alpha(), 0.9f);
    Shot("level-loading-cover.png");
    const double during = CoverShare();
    for (int i = 0; i < 600 && loads == 0; ++i) Frames(1);
    ASSERT_GT(loads, 0) << "the level never loaded";
    Frames(120); // the fade out
    EXPECT_LT(cover->Alpha(), 0.01f);
    Shot("level-after-cover.png");
    const double after = CoverShare();
    EXPECT_LT(before, 0.05) << "the cover shows before a load";
    EXPECT_GT(during, 0.3) << "the cover does not draw over the world while the level loads";
    EXPECT_LT(after, 0.05) << "the cover stays after the level shows";
}

// Eleven premium chests left behind: all of them listed, the list inside its panel, the buttons
// below it; a single one stands alone on its own panel.
TEST_F(UiPartsShots, TheLastChanceListsEveryGroupLeftBehind) {
    using namespace Runtime::Features;
    auto* leaving = game->FindComponent<LiveOps::EventPass::UI::FarmFestLeavingPopup>(true);
    ASSERT_NE(leaving, nullptr);
    auto& popups = container->Resolve<UI::PopupManager>();
    const auto show = [&](int n) {
        popups.ClearQueue();
        if (auto* current = popups.CurrentPopup()) popups.Close(*current);
        Frames(40);
        std::vector<Rewards::LiveOpsReward> groups;
        for (int i = 0; i < n; ++i)
            groups.push_back({Rewards::RewardPresentation::Chest,
                              Rewards::ChestType::Chest2,
                              {Rewards::RewardEntry{Rewards::RewardType::Gems, 10 + i, 0, Rewards::ChestType::None},
                               Rewards::RewardEntry{Rewards::RewardType::Coins, 500, 1, Rewards::ChestType::None}}});
        AsPlayer([&] { leaving->ShowLastChance(groups, {}); });
        Frames(60);
        runtime.GetSystem<Engine::UiSystem>()->Refresh();
    };
    const auto rectOf = [&](const char* path) {
        auto* o = leaving->GetGameObject().FindChild(path);
        EXPECT_TRUE(o && o->ActiveInHierarchy()) << path;
        return o ? Engine::RectTransform::Of(*o)->WorldRect() : Engine::Rect{};
    };
    show(11);
    Shot("last-chance-many.png");
    EXPECT_EQ(leaving->ShownRows(), 11);
    const Engine::Rect list = rectOf("Multi/Rewards");
    const Engine::Rect panel = Engine::RectTransform::Of(leaving->GetGameObject())->WorldRect();
    EXPECT_GE(list.x, panel.x - 1);
    EXPECT_LE(list.XMax(), panel.XMax() + 1);
    EXPECT_FALSE(list.Overlaps(rectOf("Multi/BuyPremium"))) << "the list runs into the buy button";
    EXPECT_FALSE(rectOf("Multi/BuyPremium").Overlaps(rectOf("Multi/NoThanks")));
    auto* text = leaving->GetGameObject().FindChild("Multi/Description")->GetComponent<Engine::Text>();
    EXPECT_NE(text->GetText().find("11"), std::string::npos);
    show(1);
    Shot("last-chance-one.png");
    EXPECT_TRUE(leaving->ShowsSinglePanel());
    EXPECT_FALSE(rectOf("Single/Group").Overlaps(rectOf("Single/BuyPremium")));
}

// The intro of a festival whose last tier gives a skin shows that skin's own picture, drawn by a
// camera of its stage while the popup is up, in the place of the rider icon.
TEST_F(UiPartsShots, TheSkinIntroShowsThePrizeSkinsOwnPicture) {
    auto& popups = container->Resolve<UI::PopupManager>();
    auto* intro = popups.GetPopup<UI::PopupBase>(UI::PopupId("FarmFestIntroWithSkin"));
    ASSERT_NE(intro, nullptr);
    popups.ClearQueue();
    if (auto* current = popups.CurrentPopup()) popups.Close(*current);
    Frames(40);
    AsPlayer([&] { popups.ShowOnTop(UI::PopupId("FarmFestIntroWithSkin"), false); });
    Frames(60);
    auto* picture = intro->GetGameObject().FindChild("SkinPicture");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->ActiveInHierarchy()) << "the skin's picture is not shown";
    EXPECT_NE(picture->GetComponent<Engine::RawImage>()->Texture(), nullptr);
    EXPECT_FALSE(intro->GetGameObject().FindChild("Art")->ActiveSelf()) << "the rider icon shows over the picture";
    Engine::Camera* stage = nullptr;
    for (const auto& root : game->RootObjects())
        if (root->Name() == "SkinPictureStages") stage = root->GetComponentInChildren<Engine::Camera>(true);
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->Enabled()) << "the picture's camera does not draw while the intro is up";
    Shot("festival-intro-skin.png");
    intro->Close();
    Frames(60);
    EXPECT_FALSE(stage->Enabled()) << "the picture's camera still draws with the intro closed";
}

} // namespace
