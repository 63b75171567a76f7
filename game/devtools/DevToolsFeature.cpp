/*
 * Builds the process-wide developer tools, drives them once a frame and adds the game scene's
 * pages to the scene's container. Prepare creates the shared State, installs its overlays and adds
 * the ticker that calls State::Update; it must run before AddToGameScene, whose factories capture
 * that State by reference. The scene reaches the process-wide side by two routes: the entry point
 * hands its pages to the panel, and a link puts the menu gesture in a slot. The destructor
 * detaches callback, overlays and ticker before the State is destroyed.
 */
#include "game/devtools/DevToolsFeature.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/ISystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/devgui/DevGui.h"
#include "engine/devgui/DevGuiInstall.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "game/devtools/CheatManager.h"
#include "game/devtools/CheatsEntryPoint.h"
#include "game/devtools/DatabaseControllerCheats.h"
#include "game/devtools/EngineCounters.h"
#include "game/devtools/GameCheats.h"
#include "game/devtools/GitInfoCheats.h"
#include "game/devtools/HapticsCheats.h"
#include "game/shell/haptics/HapticFeedback.h"
#include "game/devtools/LevelCheats.h"
#include "game/devtools/MenuDebug.h"
#include "game/devtools/EnginePanelInput.h"
#include "game/devtools/PerformanceStatsCheats.h"
#include "game/devtools/RewardScreenPopupDebug.h"
#include "game/economy/rewards/ui/RewardScreenPopup.h"
#include "game/levels/ILevelDownloadService.h"
#include "game/levels/ILevelsManager.h"
#include "game/run/GameManager.h"
#include "game/run/IGameStateTracker.h"
#include "game/shell/clocks/TimeProviderCheatOffset.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/ui/PopupManager.h"

#include <imgui.h>

namespace Frostmere::Runtime::Cheats {
// Where the game scene's menu gesture hands itself to the process-wide overlay.
class MenuDebugSlot {
public:
    // Not owned, and null while no game scene has filled it; both the frame update and the overlay
    // test it before use.
    MenuDebug* current = nullptr;
};

// Held through a unique_ptr, so its address stays fixed for the overlays, the ticker and the scene
// factories that refer to it. Members are initialised in declaration order, which is why input
// stands before the panel that is built from it.
struct DevToolsFeature::State {
    Engine::Runtime& runtime;
    EnginePanelInput input;
    CheatManager panel;
    PerformanceStats::FpsCounterOverlay fps;
    EngineCounters counters;
    MenuDebugSlot menu;
    CheatsAB::DatabaseControllerCheats ab;
    Engine::DevGui* gui = nullptr;
    std::vector<int> overlays;
    // Waits for start-up to complete and is emptied once the page has been shown.
    std::optional<std::string> openPage;
    bool startupComplete = false;
    // The key and pointer state of the previous frame, so that a press counts once and not on each
    // frame it is held.
    bool keyWasDown = false;
    bool pointerWasDown = false;

    State(Engine::Runtime& r, std::optional<std::string> page)
        : runtime(r), input(r), panel(input), counters(r), openPage(std::move(page)) {
        // This page is created before the data registry finishes and registers itself.
        panel.RegisterCategory(ab);
    }

    void Update() {
        counters.Refresh();
        fps.Update(runtime.GetTime().UnscaledDeltaTime());
        // The two keys count as one: pressing the second while the first is held is no new press
        // and does not toggle the panel again.
        const bool keyDown = input.KeyDown(EnginePanelInput::ScancodeF1) || input.KeyDown(EnginePanelInput::ScancodeGrave);
        // Not while a text field of the panel takes the keys.
        if (keyDown && !keyWasDown && !(gui && gui->WantsKeyboard())) panel.Toggle();
        // Stored even when a text field suppressed the toggle. A key still held when the field
        // lets go of the keyboard therefore does nothing until it is released and pressed again.
        keyWasDown = keyDown;
        const PointerState pointer = input.Pointer();
        // Only the frame in which the pointer goes down reaches the menu gesture. The toggle has
        // already run, so a press in the same frame that opens the panel is not passed on.
        if (pointer.down && !pointerWasDown && menu.current && !panel.IsActive())
            menu.current->OnPointerDown(pointer.position, input.ScreenSize(), runtime.GetTime().RealSeconds());
        pointerWasDown = pointer.down;
        panel.Update();
        if (startupComplete && openPage) {
            panel.Show();
            panel.SelectCategory(*openPage);
            openPage.reset();
        }
    }

    void InstallGui() {
        gui = &Engine::InstallDevGui(runtime);
        // ImGui::GetIO works on the current context, so the GUI's context has to be made current
        // first.
        gui->MakeCurrent();
        ImGuiIO& io = ImGui::GetIO();
        // Fonts are loaded at the size they have on screen. A screen one quarter of VirtualWidth
        // wide gives 0.25, which is raised to 0.5 so that the glyphs do not become too small.
        const float scale = std::max(input.ScreenSize().x / CheatManager::VirtualWidth, 0.5f);
        CheatManager::Fonts fonts;
        fonts.loadedScale = scale;
        // Pairs of first and last character, ended by a zero. ImGui keeps the pointer instead of
        // copying the table, hence static. A symbol outside these ranges has no glyph in the
        // panel; the last pair covers the tick and cross of the "AB" page.
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2014, 0x2014, 0x2026, 0x2026, 0x2190, 0x2190,
                                         0x2610, 0x2611, 0x2622, 0x2622, 0x2713, 0x2717, 0};
        const std::string font = (contentFolder / "fonts" / "DejaVuSans-Bold.ttf").string();
        // With a scale of 1.5, the size 20 is loaded at 30 pixels.
        auto load = [&](float size) { return io.Fonts->AddFontFromFileTTF(font.c_str(), size * scale, nullptr, ranges); };
        fonts.content = load(20);
        fonts.section = load(16);
        fonts.title = load(22);
        fonts.large = load(24);
        if (!fonts.content) Engine::Log::Warning("[CheatManager] The panel's font did not load; using the default");
        panel.SetFonts(fonts);
        gui->SetVisible(true);
        // The ids are kept because the destructor needs them to remove the overlays, whose lambdas
        // capture this State.
        overlays.push_back(gui->AddOverlay("FpsCounterOverlay", [this] {
            const Engine::Vector2 screen = input.ScreenSize();
            const Engine::Rect safe = input.SafeArea();
            // A safe area without size means that none is known, and the offsets then fall back to
            // zero. Otherwise the top offset is what remains above the area: a screen 1000 high
            // with an area at y 50 and height 900 gives 1000 - 950 = 50.
            const bool hasSafe = safe.width > 0 && safe.height > 0;
            fps.DrawGUI(screen.y, hasSafe ? safe.x : 0, hasSafe ? screen.y - (safe.height + safe.y) : 0);
        }));
        overlays.push_back(gui->AddOverlay("MenuDebug", [this] {
            if (!menu.current || panel.IsActive()) return;
            const Engine::Rect safe = input.SafeArea();
            const Engine::Vector2 screen = input.ScreenSize();
            const bool hasSafe = safe.width > 0 && safe.height > 0;
            // The safe area's offsets from the top-left corner.
            menu.current->DrawGUI(screen, hasSafe ? Engine::Vector2{safe.x, screen.y - safe.YMax()} : Engine::Vector2{0, 0});
        }));
        overlays.push_back(gui->AddOverlay("CheatManager", [this] { panel.DrawGUI(); }));
    }

    // Must be set before InstallGui, which builds the font's path from it.
    std::filesystem::path contentFolder;
    // Kept so that the destructor can remove this system from the runtime.
    Engine::ISystem* ticker = nullptr;
};

namespace {
// Drives the process-wide tools once a frame, after the game's update and before the renderer.
class DevToolsTicker final : public Engine::ISystem {
public:
    explicit DevToolsTicker(DevToolsFeature::State& state) : _state(state) {}
    int Order() const override { return 950; }
    void Update() override;

private:
    // A plain reference: the ticker has to leave the runtime before the State is destroyed.
    DevToolsFeature::State& _state;
};
void DevToolsTicker::Update() { _state.Update(); }

// Joins the menu gesture to the overlay while the game scene lives.
class MenuDebugLink final : public Engine::IStartable, public Engine::IDisposable {
public:
    MenuDebugLink(MenuDebugSlot& slot, MenuDebug& menu) : _slot(slot), _menu(menu) {}
    // Clears the slot even if the link is destroyed without a call to Dispose; a second call finds
    // nothing to clear.
    ~MenuDebugLink() override { Dispose(); }
    void Start() override { _slot.current = &_menu; }
    void Dispose() override {
        // Clears the slot only if it still holds this link's menu. If the next scene's link has
        // started before this one is disposed, the newer menu stays in place.
        if (_slot.current == &_menu) _slot.current = nullptr;
    }

private:
    MenuDebugSlot& _slot;
    MenuDebug& _menu;
};
} // namespace

DevToolsFeature::DevToolsFeature(std::optional<std::string> openPage) : _openPage(std::move(openPage)) {}

void DevToolsFeature::Prepare(Engine::Runtime& runtime, LaunchContext& context) {
    _state = std::make_unique<State>(runtime, std::move(_openPage));
    State& state = *_state;
    state.contentFolder = context.paths.content;
    state.InstallGui();
    state.ticker = &runtime.AddSystem<DevToolsTicker>(state);
    // The callback only sets a flag; State::Update opens the requested page on a later pass
    // through the frame loop.
    _startupComplete = EventBus<PreloadingCompleteEvent>::Register(this, [&state] { state.startupComplete = true; });
}

void DevToolsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    // Needs the State that Prepare creates.
    State& state = *_state;
    Engine::Runtime& runtime = state.runtime;
    // Copies, so that the factories below do not depend on the launch context when they run.
    const std::filesystem::path content = context.paths.content;
    const std::filesystem::path data = context.paths.data;
    using Engine::Lifetime;
    builder.Scope().AddCheat([&state, content, data, &runtime](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<MenuDebug>(Lifetime::Single, [&state](Engine::Container& r) {
             return std::make_unique<MenuDebug>(r.Resolve<Core::Services::IGameStateTracker>(),
                                                r.Resolve<UI::PopupManager>(), state.panel);
         }).AsSelf();
        c.Register<MenuDebugLink>(Lifetime::Single, [&state](Engine::Container& r) {
             return std::make_unique<MenuDebugLink>(state.menu, r.Resolve<MenuDebug>());
         }).As<Engine::IStartable, Engine::IDisposable>();
        c.Register<LevelCheats>(Lifetime::Single, [&runtime](Engine::Container& r) {
             // The catalog is looked up each time the keys are asked for, not when the page is
             // built. Without a loader or a catalog the list is empty.
             LevelCheats::SceneKeys keys = [&runtime] {
                 std::vector<std::string> scenes;
                 const auto* loader = runtime.GetSystem<Engine::AssetLoader>();
                 const Engine::AssetCatalog* catalog = loader ? loader->Catalog() : nullptr;
                 if (catalog)
                     for (auto& address : catalog->Addresses())
                         if (catalog->IsScene(address)) scenes.push_back(address);
                 return scenes;
             };
             return std::make_unique<LevelCheats>(r.Resolve<GameManager>(),
                                                  r.Resolve<Features::Levels::ILevelsManager>(),
                                                  r.Resolve<Features::Levels::Downloading::ILevelDownloadService>(),
                                                  std::move(keys));
         }).As<ICheatCategory>();
        c.Register<GitInfoCheats>(Lifetime::Single, [content](Engine::Container&) {
             return std::make_unique<GitInfoCheats>(content);
         }).As<ICheatCategory>();
        // The only page here that is also registered as ITickable, next to its role as a category.
        c.Register<PerformanceStatsCheats>(Lifetime::Single, [&state](Engine::Container&) {
             return std::make_unique<PerformanceStatsCheats>(state.counters, state.fps);
         }).As<ICheatCategory, Engine::ITickable>();
        c.Register<GameCheats>(Lifetime::Single, [](Engine::Container& r) {
             return std::make_unique<GameCheats>(r.Resolve<Features::Levels::ILevelsManager>(),
                                                 r.Resolve<CoreRunCounter>(), r.Resolve<TimeProviderCheatOffset>());
         }).As<ICheatCategory>();
        c.Register<HapticsCheats>(Lifetime::Single, [data, &runtime](Engine::Container& r) {
             return std::make_unique<HapticsCheats>(
                 data,
                 [&runtime](const std::filesystem::path& file) {
                     // Looked up for each screenshot; without a renderer the page gets false, as
                     // for a failed save.
                     auto* renderer = runtime.GetSystem<Engine::Renderer>();
                     return renderer && renderer->SaveScreenshot(file);
                 },
                 &r.Resolve<HapticFeedback>());
         }).As<ICheatCategory>();
        // The debug component sits on the reward screen's own object; its page offers its actions.
        c.Register<RewardPopupCheats>(Lifetime::Single, [](Engine::Container& r) {
             auto& popup = r.Resolve<Features::Rewards::RewardScreenPopup>();
             // Resolving this page changes the scene: it adds the component to the popup's object.
             // The component is constructed and given its mock rewards before the page receives a
             // reference to it.
             auto& debug = popup.GetGameObject().AddComponent<RewardScreenPopupDebug>();
             debug.Construct(r.Resolve<Features::Rewards::RewardGranterController>(),
                             r.Resolve<Features::Rewards::RewardGranterService>(), popup, popup);
             debug.mockRewards = DefaultMockRewards();
             return std::make_unique<RewardPopupCheats>(debug);
         }).As<ICheatCategory>();
        c.Register<CheatsEntryPoint>(Lifetime::Single, [&state](Engine::Container& r) {
             // Collects whatever is registered as ICheatCategory in this scope, so a new scene
             // page needs only a registration like those above. The "AB" page is not among them,
             // because State registers it with the panel directly.
             return std::make_unique<CheatsEntryPoint>(state.panel, r.ResolveAll<ICheatCategory>());
         }).As<Engine::IStartable, Engine::IDisposable>();
        // clang-format on
    });
}

DevToolsFeature::~DevToolsFeature() {
    // Released before the early return and before the State goes, since the callback writes into
    // it.
    _startupComplete.Release();
    // Without a call to Prepare there is nothing to detach.
    if (!_state) return;
    State& state = *_state;
    // The overlays capture the State, which is destroyed only after this body, so they are removed
    // here while it is still alive. The GUI is looked up again because it may already have left
    // the runtime.
    if (auto* gui = state.runtime.GetSystem<Engine::DevGui>())
        for (int id : state.overlays) gui->RemovePanel(id);
    if (state.ticker) state.runtime.RemoveSystem(*state.ticker);
}

} // namespace Frostmere::Runtime::Cheats
