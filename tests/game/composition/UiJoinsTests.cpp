// The interface where it meets the rest of the game, in the whole game as the executable builds
// it: the menu's parts that decide their own visibility, and the last ticket's popup as remote
// data switches it.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/tasks/ui/TasksMenu.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/IVisibilityNode.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupManager.h"
#include "game/ui/WindowManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include "WholeGameFixture.h"

namespace {

using namespace Frostmere;

// Each test calls Launch first, with or without a remote document, because `game` and `container`
// stay null until it has found the Game scene and its scope. The tests then work on the live
// objects resolved from that container and move time on only through Frames.
class WholeGameUi : public ::testing::Test {
protected:
    // Starts the whole game, with a remote configuration document when one is given.
    void Launch(const std::string& remote = {}) {
        CompositionTest::InstallHeadlessGameSystems(runtime);
        // Scenes are taken from the build tree, while the content path below points into the
        // source tree.
        runtime.Scenes().AddSceneFolder(std::filesystem::path(BRINDLE_BINARY_DIR) / "content" / "scenes");
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        // This has to happen before the start below, since the context carries only the file's
        // path. The stream is a temporary, so it is flushed and closed at the end of its
        // statement, before the path is handed over.
        if (!remote.empty()) {
            const auto file = dir.Path() / "remote.json";
            std::ofstream(file) << remote;
            context.services.remoteConfigFile = file.string();
        }
        ASSERT_TRUE(CompositionTest::StartHeadlessGame(runtime, context)) << "start-up never completed";
        // Half a second of game time (30 frames at 1/60 s) passes before the scene is looked up.
        Frames(30);
        game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        container = game->FindComponent<SceneLifetimeScope>()->GetContainer();
    }
    // The scenes go while the runtime, the context and the temporary folder are all still alive.
    void TearDown() override { runtime.DestroyScenes(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    }
    // The last ticket spent, then back in the menu: which popup waits there.
    std::string PopupAfterLastTicket() {
        // Returns the waiting popup's id, or an empty string when none is up.
        auto& tickets = container->Resolve<Currencies>().Tickets();
        auto& flow = container->Resolve<UI::IGameFlow>();
        auto& popups = container->Resolve<UI::PopupManager>();
        // The queue is emptied before the current popup is closed, so no entry queued earlier is
        // left to take its place and be mistaken for the result.
        popups.ClearQueue();
        if (auto* current = popups.CurrentPopup()) popups.Close(*current);
        Frames(30);
        tickets.SetValue(1, false, true);
        flow.SetState(GameState::Slingshot, false);
        Frames(5);
        // The balance drops from 1 to 0 during the Slingshot state, so the return to Menu already
        // finds no tickets.
        tickets.SetValue(0, false, true);
        flow.SetState(GameState::Menu, false);
        Frames(30);
        auto* current = popups.CurrentPopup();
        return current ? current->GetPopupId().ToString() : std::string();
    }

    // Members are destroyed in reverse order: the runtime goes before the context and the folder
    // it was started with.
    TestSupport::TempDir dir;
    LaunchContext context;
    Engine::Runtime runtime;
    Engine::Scene* game = nullptr;
    Engine::Container* container = nullptr;
};

TEST_F(WholeGameUi, TheMenuRefreshesTheTasksButtonItHolds) {
    Launch();
    auto* menu = container->Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    ASSERT_NE(menu, nullptr);
    std::vector<Runtime::Features::Quests::UI::TasksButton*> buttons;
    menu->GetGameObject().GetComponentsInChildren(buttons, true);
    // Stops the test unless there is exactly one button, which keeps the `buttons[0]` below in
    // range.
    ASSERT_EQ(buttons.size(), 1u) << "the tasks button sits on the menu";
    const auto& nodes = menu->VisibilityNodes();
    // The cast gives the search the interface pointer the list holds; its address can differ from
    // the button's own.
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), static_cast<UI::IVisibilityNode*>(buttons[0])), nodes.end())
        << "the menu refreshes it whenever it shows";
}

TEST_F(WholeGameUi, TheLastTicketLeadsToTheOutOfTicketsPopupUnlessRemoteDataSaysNo) {
    Launch();
    EXPECT_EQ(PopupAfterLastTicket(), "OutOfTickets") << "the shipped data asks for it";
}

TEST_F(WholeGameUi, RemoteDataTurnsTheLastTicketsPopupOff) {
    // The value is the JSON string "false", not a boolean. The steps match the test above, so only
    // this document can account for the different outcome.
    Launch(R"({"Economy_show_popup_after_last_ticket_value": "false"})");
    EXPECT_EQ(PopupAfterLastTicket(), "");
}

} // namespace
