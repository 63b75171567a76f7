// The main menu after the first run, with three offer buttons, and the settings popup, drawn
// headless at 1280x720 in the whole game; the pictures land in the build folder and the checks
// say what must not cover what.
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/IRightPanelButton.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupManager.h"
#include "game/ui/WindowManager.h"
#include "game/ui/settings/SettingsUI.h"
#include "WholeGameShots.h"

namespace {

using namespace Frostmere;

// Interface objects are looked up by full path and judged by their world rectangles, so a renamed
// or moved object fails a check by its path. The test must first go through AfterTheFirstRun,
// which counts a run and clears popups off the menu. The size set before Launch is the one the
// edge checks below compare against.
class MenuShots : public CompositionTest::WholeGameShots {
protected:
    void SetUp() override {
        width = 1280, height = 720;
        Launch();
    }
    // Each candidate's path is rebuilt by walking up its parents, so Coins under Currencies, Safe
    // and UI gives "UI/Safe/Currencies/Coins". The whole path must match; an object without a
    // RectTransform is never found, and no match gives null.
    Engine::GameObject* Find(const std::string& path) {
        std::vector<Engine::RectTransform*> rects;
        for (auto& root : game->RootObjects()) root->GetComponentsInChildren(rects, true);
        for (auto* r : rects) {
            std::string p = r->GetGameObject().Name();
            for (auto* o = r->GetGameObject().Parent(); o; o = o->Parent()) p = o->Name() + "/" + p;
            if (p == path) return &r->GetGameObject();
        }
        return nullptr;
    }
    // A missing or hidden object fails the test without stopping it: a missing one yields an empty
    // rectangle, a hidden one still yields its own.
    Engine::Rect RectOf(const std::string& path) {
        auto* o = Find(path);
        EXPECT_TRUE(o && o->ActiveInHierarchy()) << path << " is not shown";
        return o ? Engine::RectTransform::Of(*o)->WorldRect() : Engine::Rect{};
    }
    // The layout is refreshed once, then each pair is compared once: 12 paths make 66 pairs. A
    // path that is not shown is reported for every pair it is in.
    void ExpectApart(const std::vector<std::string>& paths) {
        runtime.GetSystem<Engine::UiSystem>()->Refresh();
        for (std::size_t i = 0; i < paths.size(); ++i)
            for (std::size_t j = i + 1; j < paths.size(); ++j)
                EXPECT_FALSE(RectOf(paths[i]).Overlaps(RectOf(paths[j]))) << paths[i] << " overlaps " << paths[j];
    }
    void AfterTheFirstRun() {
        dynamic_cast<AttemptTracker&>(container->Resolve<IAttemptTracker>()).OnRunStarted();
        auto& flow = container->Resolve<UI::IGameFlow>();
        flow.SetState(GameState::Slingshot, false);
        Frames(20);
        flow.SetState(GameState::Menu, false);
        auto& popups = container->Resolve<UI::PopupManager>();
        // Popups can follow one another, so ten rounds each hide at most the one then current.
        for (int i = 0; i < 10; ++i) {
            Frames(60);
            if (auto* popup = popups.CurrentPopup()) popup->SetActive(false);
        }
        Frames(150); // the booster card's slide
    }
};

constexpr const char* Menu = "UI/Safe/Screens/Menu/";

TEST_F(MenuShots, TheMenuAfterTheFirstRunWithThreeOffersAndTheSettingsPopup) {
    // The skip leaves the whole body, so the layout checks are skipped along with the pictures.
    if (!renderer || !renderer->HasContext()) GTEST_SKIP() << "no GL context here";
    AfterTheFirstRun();
    const std::string m = Menu;
    ExpectApart({m + "SettingsArea/Settings", m + "Store", m + "Skins", m + "UpgradesArea/BoosterPanel", m + "LevelPill",
                 m + "FreeChest", m + "Play", m + "Chest", m + "Title", m + "UpgradesArea/Upgrades", "UI/Safe/Currencies/Coins",
                 "UI/Safe/Currencies/Gems"});
    // The balances stand on screen, full size.
    for (const char* chip : {"UI/Safe/Currencies/Coins", "UI/Safe/Currencies/Gems"}) {
        const auto r = RectOf(chip);
        // A chip at x 1200 and 120 wide would end at 1320 and fail the right edge.
        EXPECT_GT(r.width, 100) << chip;
        EXPECT_GE(r.x, 0) << chip;
        EXPECT_LE(r.XMax(), 1280) << chip;
        EXPECT_GE(r.y, 0) << chip;
        EXPECT_LE(r.YMax(), 720) << chip;
    }
    Shot("menu-after-first-run.png");

    // Three offers at once: the column scrolls and none spills over the chest button.
    auto* menu = container->Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    ASSERT_NE(menu, nullptr);
    std::vector<IRightPanelButton*> buttons;
    for (auto& child : menu->OffersArea()->Children())
        for (auto& c : child->Components())
            if (auto* b = dynamic_cast<IRightPanelButton*>(c.get())) buttons.push_back(b);
    ASSERT_GE(buttons.size(), 3u);
    // Every offer found is asked to show, not just three, hence the "at least" below.
    for (auto* b : buttons) b->SetRequestShow(true);
    Frames(90);
    EXPECT_GE(menu->VisibleRightPanelButtons(), 3);
    const auto column = RectOf(m + "Offers");
    EXPECT_FALSE(column.Overlaps(RectOf(m + "Chest")));
    EXPECT_FALSE(column.Overlaps(RectOf(m + "LevelPill")));
    Shot("menu-three-offers.png");

    auto& settings = *Find("UI/Safe/Popups/Settings")->GetComponent<UI::SettingsPopup>();
    settings.Show("main_menu");
    Frames(40);
    for (const char* chip : {"Coins", "Gems", "Tickets"}) {
        auto* o = Find(std::string("UI/Safe/Currencies/") + chip);
        // A chip passes whether it is hidden or absent altogether.
        EXPECT_FALSE(o && o->ActiveInHierarchy()) << "the " << chip << " chip over the settings";
    }
    ExpectApart(
        {"UI/Safe/Popups/Settings/Info/Version", "UI/Safe/Popups/Settings/Info/UserId", "UI/Safe/Popups/Settings/Info/Build"});
    const auto panel = RectOf("UI/Safe/Popups/Settings");
    EXPECT_GE(panel.y, 0);
    EXPECT_LE(panel.YMax(), 720);
    Shot("settings-popup.png");
}

} // namespace
