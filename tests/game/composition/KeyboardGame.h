#pragma once
// The whole game headless with its real keyboard: start-up at a chosen size, keys pressed as a
// player presses them, Escape back to the menu, every menu button pressed in turn, and what a
// player sees checked for overlaps and clipped labels.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/input/InputSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/OverlayAdvertService.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputPointerSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupManager.h"
#include "TestSupport.h"
#include "WholeGameFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace KeyboardGame {

using namespace Frostmere;

inline std::string PathOf(const Engine::GameObject& o) {
    std::string path = o.Name();
    for (const Engine::GameObject* p = o.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

struct Size {
    const char* name;
    Engine::Vector2 screen;
    Engine::Rect safe;
};

class ScreensByKeyboard : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    Engine::LogCapture log;
    LaunchContext context;
    Engine::Runtime runtime;
    Engine::UiSystem* ui = nullptr;
    Engine::InputSystem* input = nullptr;
    Engine::Container* container = nullptr;
    UI::IGameFlow* flow = nullptr;
    UI::PopupManager* popups = nullptr;
    Engine::OverlayAdvertService* adverts = nullptr; // none in a game without the store

    void Launch(const Size& size) {
        CompositionTest::InstallHeadlessGameSystems(runtime);
        ui = runtime.GetSystem<Engine::UiSystem>();
        ui->SetScreen(size.screen, size.safe);
        input = runtime.GetSystem<Engine::InputSystem>();
        ui->AdoptPointerSource(std::make_unique<Engine::InputPointerSource>(input->Devices(), *ui));
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        ASSERT_TRUE(CompositionTest::StartHeadlessGame(runtime, context)) << "start-up never completed";
        auto* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        container = game->FindComponent<SceneLifetimeScope>()->GetContainer();
        flow = &container->Resolve<UI::IGameFlow>();
        popups = &container->Resolve<UI::PopupManager>();
        adverts = container->TryResolve<Engine::OverlayAdvertService>();
        Seconds(1);
    }
    void TearDown() override { runtime.DestroyScenes(); }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) {
            runtime.Frame(1.0 / 60.0);
            if (everyFrame) everyFrame();
        }
    }
    // What a test watches on every frame it steps.
    std::function<void()> everyFrame;
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        input->HandleEvent(e);
    }
    void Tap(SDL_Scancode code) {
        Key(code, true);
        Key(code, false);
        Seconds(0.1);
    }
    // The mouse as SDL reports it (y from the top), through the input system.
    void Mouse(Uint32 type, Engine::Vector2 at) {
        SDL_Event e{};
        e.type = type;
        const int x = static_cast<int>(at.x), y = static_cast<int>(ui->ScreenSize().y - at.y);
        if (type == SDL_MOUSEMOTION) e.motion.x = x, e.motion.y = y;
        else e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
        input->HandleEvent(e);
        Seconds(0.1);
    }
    void Click(const Engine::GameObject& target) {
        const Engine::Vector2 at = Engine::RectTransform::Of(target)->WorldRect().Center();
        Mouse(SDL_MOUSEMOTION, at);
        Mouse(SDL_MOUSEBUTTONDOWN, at);
        Mouse(SDL_MOUSEBUTTONUP, at);
        Seconds(0.5);
    }
    bool AdvertPlaying() const { return adverts && adverts->IsPlaying(); }
    bool AtMenu() const { return flow->CurrentState() == GameState::Menu && !popups->CurrentPopup() && !AdvertPlaying(); }
    // Escape until the menu shows with no popup over it, as a player would.
    bool EscapeToMenu() {
        escapes.clear();
        for (int i = 0; i < 8 && !AtMenu(); ++i) {
            escapes += Showing() + " > ";
            Tap(SDL_SCANCODE_ESCAPE);
            Seconds(1.5);
        }
        return AtMenu();
    }
    std::string escapes;
    // The start-of-session popups go as Escape sends them; one that refuses (the chain offer while
    // it thinks a claim runs) is put away, and named, so that the menu's own buttons are tried.
    void DismissSessionPopups() {
        for (int i = 0; i < 10 && (popups->CurrentPopup() || AdvertPlaying()); ++i) {
            UI::PopupBase* popup = popups->CurrentPopup();
            if (!popup) { // Escape ends an advert as its skip would
                Tap(SDL_SCANCODE_ESCAPE);
                Seconds(1.5);
                continue;
            }
            Tap(SDL_SCANCODE_ESCAPE);
            Seconds(1.5);
            if (popups->CurrentPopup() != popup) continue;
            refused.insert(popup->GetPopupId().ToString());
            popup->SetActive(false);
            Seconds(1);
        }
    }
    std::set<std::string> refused;
    // The player after the first run: the upgrade cards, the booster card and the level show.
    void AfterTheFirstRun() {
        auto* attempts = dynamic_cast<AttemptTracker*>(&container->Resolve<IAttemptTracker>());
        ASSERT_NE(attempts, nullptr);
        attempts->OnRunStarted();
        flow->SetState(GameState::Slingshot, false);
        Seconds(0.3);
        flow->SetState(GameState::Menu, false);
        Seconds(2);
        DismissSessionPopups();
        Seconds(1.5);
        DismissSessionPopups();
    }
    std::string Showing() const {
        std::string name = ToString(flow->CurrentState());
        if (auto* popup = popups->CurrentPopup()) name += " + " + popup->GetPopupId().ToString();
        if (AdvertPlaying()) name += " + an advert";
        return name;
    }

    // What a player sees now: reachable controls apart, in the safe area and clear of the
    // currency chips; every shown label inside its box.
    void ExpectLaidOut(const std::string& where) {
        SCOPED_TRACE(where);
        ui->Refresh();
        Engine::Rect safe = ui->SafeAreaRect();
        if (safe.width <= 0) safe = {0, 0, ui->ScreenSize().x, ui->ScreenSize().y};
        const auto candidates = ui->Navigation().Candidates();
        std::vector<std::pair<std::string, Engine::Rect>> chips;
        if (auto* bar = FindByPath("UI/Safe/Currencies"))
            for (auto& chip : bar->Children())
                if (chip->ActiveInHierarchy()) chips.push_back({chip->Name(), Engine::RectTransform::Of(*chip)->WorldRect()});
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const auto& a = candidates[i];
            const auto& objectA = a.control->GetGameObject();
            // A list's rows are clipped by their view, which is what has to fit.
            const bool inListA = objectA.GetComponentInParent<Engine::ScrollRect>() != nullptr;
            if (!inListA) {
                EXPECT_GE(a.rect.x, safe.x - 1) << PathOf(objectA) << " is left of the safe area";
                EXPECT_GE(a.rect.y, safe.y - 1) << PathOf(objectA) << " is below the safe area";
                EXPECT_LE(a.rect.XMax(), safe.XMax() + 1) << PathOf(objectA) << " is right of the safe area";
                EXPECT_LE(a.rect.YMax(), safe.YMax() + 1) << PathOf(objectA) << " is above the safe area";
            }
            for (const auto& [chip, rect] : chips)
                EXPECT_FALSE(Shrunk(a.rect).Overlaps(rect)) << "the currency chip " << chip << " covers " << PathOf(objectA);
            for (std::size_t j = i + 1; j < candidates.size(); ++j) {
                const auto& b = candidates[j];
                const auto& objectB = b.control->GetGameObject();
                if (objectA.IsChildOf(objectB) || objectB.IsChildOf(objectA) || inListA ||
                    objectB.GetComponentInParent<Engine::ScrollRect>())
                    continue;
                EXPECT_FALSE(Shrunk(a.rect).Overlaps(Shrunk(b.rect))) << PathOf(objectA) << " overlaps " << PathOf(objectB);
            }
        }
        ExpectEveryShownControlReachable(candidates);
        std::vector<Engine::Text*> texts;
        for (std::size_t s = 0; s < runtime.Scenes().SceneCount(); ++s)
            for (auto& root : runtime.Scenes().SceneAt(s).RootObjects()) root->GetComponentsInChildren(texts);
        for (auto* text : texts) {
            if (!text->IsActiveAndEnabled() || text->GetText().empty() || text->GetColor().a < 0.05f) continue;
            const auto* rect = Engine::RectTransform::Of(text->GetGameObject());
            if (!rect) continue;
            const auto& layout = text->LastLayout();
            EXPECT_LE(layout.size.x, rect->Size().x + 2)
                << PathOf(text->GetGameObject()) << ": \"" << text->GetText() << "\" is wider than its box";
        }
    }
    // A control drawn on the popup in front that takes neither a click nor the focus is a dead
    // button to a player: something over it takes its presses.
    void ExpectEveryShownControlReachable(const std::vector<Engine::UiNavigator::Candidate>& candidates) {
        UI::PopupBase* popup = popups->CurrentPopup();
        if (!popup) return;
        std::set<const Engine::GameObject*> reached;
        for (const auto& c : candidates) reached.insert(&c.control->GetGameObject());
        std::vector<Engine::Selectable*> controls;
        popup->GetGameObject().GetComponentsInChildren(controls);
        const Engine::Rect screen{0, 0, ui->ScreenSize().x, ui->ScreenSize().y};
        for (auto* control : controls) {
            const auto& object = control->GetGameObject();
            if (!control->IsActiveAndEnabled() || !control->IsInteractable() || !control->Navigable()) continue;
            const auto* rect = Engine::RectTransform::Of(object);
            if (!rect || object.GetComponentInParent<Engine::ScrollRect>()) continue;
            const Engine::Rect shown = rect->WorldRect().Intersect(screen);
            if (shown.width < 2 || shown.height < 2) continue;
            EXPECT_TRUE(reached.count(&object)) << PathOf(object) << " is shown and enabled but takes no press";
        }
    }
    // The buttons of a column (the menu's offers) each draw inside their own slot: what one
    // shows never lies over the next.
    void ExpectColumnButtonsApart(const std::string& contentPath) {
        auto* content = FindByPath(contentPath);
        ASSERT_NE(content, nullptr) << contentPath;
        ui->Refresh();
        std::vector<std::pair<std::string, Engine::Rect>> drawn;
        for (auto& child : content->Children()) {
            if (!child->ActiveInHierarchy()) continue;
            std::vector<Engine::Graphic*> graphics;
            child->GetComponentsInChildren(graphics);
            for (auto* g : graphics)
                if (g->IsActiveAndEnabled() && g->GetColor().a > 0.05f)
                    if (const auto* rect = Engine::RectTransform::Of(g->GetGameObject()))
                        drawn.push_back({PathOf(g->GetGameObject()), rect->WorldRect()});
        }
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                const auto top = [&contentPath](const std::string& path) {
                    return path.substr(0, path.find('/', contentPath.size() + 1));
                };
                if (top(drawn[i].first) == top(drawn[j].first)) continue;
                EXPECT_FALSE(Shrunk(drawn[i].second).Overlaps(Shrunk(drawn[j].second)))
                    << drawn[i].first << " lies over " << drawn[j].first;
            }
    }
    // Touching edges and a drop shadow's worth of overlap are not covering.
    static Engine::Rect Shrunk(Engine::Rect r) { return {r.x + 3, r.y + 3, r.width - 6, r.height - 6}; }
    Engine::GameObject* FindByPath(const std::string& path) {
        for (std::size_t s = 0; s < runtime.Scenes().SceneCount(); ++s)
            for (auto& root : runtime.Scenes().SceneAt(s).RootObjects()) {
                std::vector<Engine::RectTransform*> rects;
                root->GetComponentsInChildren(rects, true);
                for (auto* r : rects)
                    if (PathOf(r->GetGameObject()) == path) return &r->GetGameObject();
            }
        return nullptr;
    }
    // Tab until the control has the focus; false when Tab never gets there.
    bool FocusByTab(const Engine::GameObject& target) {
        tabbed.clear();
        for (int i = 0; i < 40; ++i) {
            const Engine::GameObject* focus = ui->Navigation().VisibleFocus();
            if (focus == &target) return true;
            tabbed += (focus ? focus->Name() : std::string("-")) + " ";
            Tap(SDL_SCANCODE_TAB);
        }
        return false;
    }
    std::string tabbed; // where the focus went on the last walk by Tab

    // Each control of the menu in turn: focused with Tab, pressed with Enter, its screen laid out
    // (when asked) and left with Escape. What was pressed and what each press showed.
    void PressEveryMenuButton(std::set<std::string>& pressed, std::set<std::string>& screens, bool checkLayout) {
        for (int round = 0; round < 40; ++round) {
            ASSERT_TRUE(AtMenu()) << Showing() << " after " << escapes;
            ui->Refresh();
            const Engine::GameObject* next = nullptr;
            for (const auto& c : ui->Navigation().Candidates())
                if (!pressed.count(PathOf(c.control->GetGameObject()))) {
                    next = &c.control->GetGameObject();
                    break;
                }
            if (!next) break;
            const std::string path = PathOf(*next);
            pressed.insert(path);
            SCOPED_TRACE(path);
            ASSERT_TRUE(FocusByTab(*next)) << "Tab never reaches " << path << "; it went: " << tabbed;
            Tap(SDL_SCANCODE_RETURN);
            Seconds(1.5);
            const std::string shown = Showing();
            screens.insert(shown);
            if (checkLayout && !AtMenu()) ExpectLaidOut(path + " opened " + shown);
            EXPECT_TRUE(EscapeToMenu()) << "Escape does not lead back from " << shown << ": " << escapes;
        }
    }
};

} // namespace KeyboardGame
