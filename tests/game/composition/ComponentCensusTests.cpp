// The component census: the whole game built as the executable builds it, every shipped level and
// event level loaded in turn and the rider on the hill; every component type that the game's own
// sources define must turn up at least once, or stand in the short lists below with its reason.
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
#include "game/economy/rewards/RewardGranterController.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/liveops/festival/ui/FestivalViews.h"
#include "game/shell/clocks/GameTime.h"
#include "game/levels/ILevelsManager.h"
#include "game/tasks/WeeklyTasksController.h"
#include "game/tasks/ui/TasksScreens.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/WindowManager.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"
#include "game/ui/tally/VictoryTallyWindow.h"
#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/events/LevelEvents.h"
#include "TestSupport.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>
#include "WholeGameFixture.h"

namespace {

using namespace Frostmere;

// Types no player meets on purpose, each with its reason.
const std::map<std::string, std::string> NotPlaced = {
    {"RunFlowStandIn", "the run's stand-in for the menu and the end screens; scenes without them use it"},
    {"IconsMakerHelper", "editor-only: a marker for the icon-making tools, with no behaviour"},
};

// Found placed nowhere by the census and left for their features, each with where it belongs.
// Every entry is a fault to mend: place it and take it off.
const std::map<std::string, std::string> PlacedNowhereYet = {};

// Placed by branches not merged yet, each with its branch; empty once they are.
const std::map<std::string, std::string> PlacedByOtherBranches = {};

// ---- what the sources define --------------------------------------------------------------------

// Comments, string and character literals blanked, so that names inside them do not count.
std::string StripNoise(const std::string& text) {
    // The result starts as blanks of the same length, so whatever is not copied is already blanked
    // and every offset still matches the source.
    std::string out(text.size(), ' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            // The line break that ends the comment is put back, and the loop's own step then moves
            // past it.
            if (i < text.size()) out[i] = '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                if (text[i] == '\n') out[i] = '\n';
                ++i;
            }
            // Stops on the closing slash; the loop's own step leaves the comment.
            ++i;
        } else if (c == 'R' && i + 2 < text.size() && text[i + 1] == '"') {
            // A raw string ends only at its own delimiter, and quotes inside it mean nothing. For
            // R"x(a"b)x" the bracket is at 3, the closing text is )x" and is found at 7, and i
            // lands on 9, the last quote. Without a closing text the rest of the file is blanked.
            const auto open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const auto end = text.find(close, open);
            i = end == std::string::npos ? text.size() : end + close.size() - 1;
        } else if (c == '"' || c == '\'') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal.
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
        } else {
            out[i] = c;
        }
    }
    return out;
}

// The cast matters: std::isalnum is undefined for a negative char, which bytes outside ASCII can
// be.
bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The bare name of a type written in a base list: no access, no namespace, no template arguments.
std::string BareName(std::string base) {
    // Only whole words are erased, so a type called publicBase would keep its name. "public
    // Engine::Component" becomes " Engine::Component" here and "Component" at the end.
    for (const char* word : {"public", "protected", "private", "virtual"}) {
        for (auto at = base.find(word); at != std::string::npos; at = base.find(word, at)) {
            const bool start = at == 0 || !IsWord(base[at - 1]);
            const auto end = at + std::string(word).size();
            if (start && (end >= base.size() || !IsWord(base[end]))) base.erase(at, end - at);
            else at = end;
        }
    }
    // The template arguments go before the last word is looked for; otherwise "Base<Other::Thing>"
    // would yield Thing instead of Base.
    if (const auto angle = base.find('<'); angle != std::string::npos) base.erase(angle);
    while (!base.empty() && !IsWord(base.back())) base.pop_back();
    // Walks back from the end to the first character that is not part of a word, which drops any
    // namespace in front. Text without a word gives an empty name.
    std::size_t start = base.size();
    while (start > 0 && IsWord(base[start - 1])) --start;
    return base.substr(start);
}

// Kept under the bare name, so types of the same name in different namespaces share one entry with
// the bases of both.
struct Declared {
    std::set<std::string> bases;
    bool inGame = false;
};

// Every class or struct with a base list, by bare name.
void ScanFile(const std::filesystem::path& file, bool inGame, std::map<std::string, Declared>& types) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = StripNoise(buffer.str());
    std::string previousWord;
    for (std::size_t i = 0; i < text.size();) {
        if (!IsWord(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsWord(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        i = end;
        // The word before tells a class from its lookalikes: without it "enum class Kind : int {"
        // would be recorded as a type with the base int.
        const bool keyword = (word == "class" || word == "struct") && previousWord != "enum" && previousWord != "friend";
        previousWord = word;
        if (!keyword) continue;
        // The look ahead has its own position. The main loop goes on right after the keyword, so
        // classes nested in this one's body are found too.
        std::size_t at = end;
        auto skipSpace = [&] {
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        };
        auto readWord = [&] {
            skipSpace();
            const std::size_t from = at;
            while (at < text.size() && IsWord(text[at])) ++at;
            return text.substr(from, at - from);
        };
        std::string name = readWord();
        if (name == "alignas") continue;
        skipSpace();
        // "final" is optional: if the next word is another one, the position goes back to where it
        // was.
        std::size_t save = at;
        if (readWord() != "final") at = save;
        skipSpace();
        // Only a single colon opens a base list. Forward declarations, template parameters,
        // classes without bases and qualified names such as Outer::Inner all leave here.
        if (at >= text.size() || text[at] != ':' || (at + 1 < text.size() && text[at + 1] == ':')) continue;
        ++at;
        std::string bases;
        // Counts open angle and round brackets, so that a comma inside them does not split a base:
        // "Base<A, B>, Other" gives Base and Other.
        int depth = 0;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (depth == 0 && (c == '{' || c == ';')) break;
            if (c == '<' || c == '(') ++depth;
            if (c == '>' || c == ')') --depth;
            if (depth == 0 && c == ',') {
                types[name].bases.insert(BareName(bases));
                bases.clear();
            } else {
                bases += c;
            }
        }
        // The last base has no comma after it and is recorded below, once an opening brace shows
        // that a body follows.
        if (at >= text.size() || text[at] != '{') continue;
        types[name].bases.insert(BareName(bases));
        // Set but not cleared again, so a name that both folders define counts as the game's
        // whatever the order of the files.
        if (inGame) types[name].inGame = true;
    }
}

std::map<std::string, Declared> ScanSources() {
    std::map<std::string, Declared> types;
    const std::filesystem::path root(BRINDLE_SOURCE_DIR);
    // The engine is scanned as well because a game type may reach Component through an engine
    // class; only types from the game folder are marked as the game's.
    for (const char* folder : {"engine", "game"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                ScanFile(entry.path(), std::string(folder) == "game", types);
        }
    }
    return types;
}

bool DerivesFromComponent(const std::string& name, const std::map<std::string, Declared>& types,
                          std::map<std::string, bool>& memo, int depth = 0) {
    if (name == "Component") return true;
    if (auto it = memo.find(name); it != memo.end()) return it->second;
    // Noted as false before the bases are followed, so a circle of names, possible because
    // namespaces are dropped, ends here instead of recursing without end. A true answer overwrites
    // it below.
    memo[name] = false;
    const auto it = types.find(name);
    if (it == types.end() || depth > 32) return false;
    // A type whose base has the same bare name, in another namespace, would lead straight back to
    // itself and is skipped.
    for (const auto& base : it->second.bases)
        if (base != name && DerivesFromComponent(base, types, memo, depth + 1)) return memo[name] = true;
    return false;
}

// ---- what the running game holds ----------------------------------------------------------------

std::string TypeNameOf(const Engine::Component& component) {
    // typeid on the reference gives the component's actual type, not Component. BareName then cuts
    // the demangled name to the same form the source scan uses as its key, without which the two
    // sets could not be compared.
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(component).name();
    // The demangler allocates its result with malloc, so it is freed here; on failure the pointer
    // is null, which free accepts.
    std::free(demangled);
    return BareName(name);
}

// Goes down the whole tree without asking whether an object is active. Names are only ever added
// to the set, so counting the same object many times does no harm.
void Collect(const Engine::GameObject& object, std::set<std::string>& present) {
    for (const auto& component : object.Components())
        if (component) present.insert(TypeNameOf(*component));
    for (const auto& child : object.Children()) Collect(*child, present);
}

void Collect(const Engine::Scene& scene, std::set<std::string>& present) {
    for (const auto& root : scene.RootObjects()) Collect(*root, present);
}

void CollectAll(Engine::Runtime& runtime, std::set<std::string>& present) {
    for (std::size_t i = 0; i < runtime.Scenes().SceneCount(); ++i) Collect(runtime.Scenes().SceneAt(i), present);
}

// Works in three steps: the sources give the set of component types the game defines, a headless
// game is led through its runs, levels, windows and popups while snapshots gather the types it
// holds, and the two sets are compared. A snapshot sees only what exists at that moment, so a
// component that lives briefly needs one taken while it is there.
TEST(ComponentCensus, EveryComponentTypeOfTheGameIsPlacedSomewhere) {
    const auto types = ScanSources();
    std::map<std::string, bool> memo;
    std::set<std::string> defined;
    for (const auto& [name, declared] : types)
        if (declared.inGame && DerivesFromComponent(name, types, memo)) defined.insert(name);
    // Guards against an empty scan, for instance from a wrong source folder: with nothing defined,
    // nothing could be missing and the census would pass.
    ASSERT_GT(defined.size(), 100u) << "the scan of the sources found too few component types";

    TestSupport::TempDir dir;
    std::set<std::string> present;
    bool complete = false;
    // Registered before the launch, so that the event cannot go by unheard. The flag lives outside
    // the block below and so outlasts the runtime that may raise it.
    Engine::Connection completion = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
    int loads = 0;
    Engine::Connection loaded = EventBus<LevelLoadingEndEvent>::Register(&loads,
                                                                         [&loads](const LevelLoadingEndEvent&) { ++loads; });
    {
        // Declared before the runtime and therefore destroyed after it, so the context is still
        // there while the runtime goes down.
        LaunchContext context;
        Engine::Runtime runtime;
        CompositionTest::InstallHeadlessGameSystems(runtime);
        const auto scenes = std::filesystem::path(BRINDLE_BINARY_DIR) / "content" / "scenes";
        runtime.Scenes().AddSceneFolder(scenes);
        // The launch scene goes once start-up is done: count it on its way out.
        runtime.Scenes().SceneUnloading.push_back([&present](Engine::Scene& scene) { Collect(scene, present); });
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        context.headless = true;
        // The bot plays two runs as a player would: the rider launches, rides, collects and
        // comes back through the end screens.
        App::FeatureOptions options;
        options.autoplayRuns = 2;
        options.seed = 7;
        App::AddGameFeatures(context, options);
        GameLauncher::Start(runtime, context);
        CollectAll(runtime, present);
        // At most 900 frames of a sixtieth, 15 seconds of game time; the loop ends early once the
        // event has come.
        for (int i = 0; i < 900 && !complete; ++i) runtime.Frame(1.0 / 60.0);
        ASSERT_TRUE(complete) << "start-up never completed";
        // The bot's request to quit marks the end of its runs; 40000 frames, some 11 minutes of
        // game time, is the limit if it never comes. Snapshots are taken every 20 frames, three
        // for each second of game time.
        for (int i = 0; i < 40000 && !runtime.IsQuitRequested(); ++i) {
            runtime.Frame(1.0 / 60.0);
            if (i % 20 == 0) CollectAll(runtime, present);
        }
        EXPECT_TRUE(runtime.IsQuitRequested()) << "the bot never finished its runs";
        CollectAll(runtime, present);

        // The request to quit only ended the loop above: the runtime still steps when asked, and
        // the rest of the census goes on in the same game scene.
        Engine::Scene* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        auto& levels =
            game->FindComponent<SceneLifetimeScope>()->GetContainer()->Resolve<Runtime::Features::Levels::ILevelsManager>();
        // A run that stops short after a long flight: the end screen's tally shows the air time's
        // card and, on continue, counts it into the totals with its flying chips.
        {
            auto& manager = game->FindComponent<SceneLifetimeScope>()->GetContainer()->Resolve<GameManager>();
            auto* input = runtime.GetSystem<Engine::InputSystem>();
            ASSERT_NE(input, nullptr);
            manager.SetState(GameState::Slingshot, false);
            for (int i = 0; i < 20; ++i) runtime.Frame(1.0 / 60.0);
            // Pulls the slingshot back for 20 frames and lets go, as a player would; the launch
            // shows as the change to Play, awaited for up to two seconds.
            input->Scripted().Set("Player/Move", {0, -1});
            for (int i = 0; i < 20; ++i) runtime.Frame(1.0 / 60.0);
            input->Scripted().Release("Player/Move");
            for (int i = 0; i < 120 && manager.GetGameState() != GameState::Play; ++i) runtime.Frame(1.0 / 60.0);
            ASSERT_EQ(manager.GetGameState(), GameState::Play);
            Engine::Rigidbody* body = manager.GetPlayerController()->Rigidbody();
            for (int i = 0; i < 30; ++i) runtime.Frame(1.0 / 60.0);
            // Throws the rider up and forward after half a second of riding, then leaves the body
            // alone for 200 frames so that the flight is long enough to be counted.
            body->SetVelocity({0, 14, 12});
            for (int i = 0; i < 200; ++i) runtime.Frame(1.0 / 60.0);
            for (int i = 0; i < 600 && manager.GetGameState() == GameState::Play; ++i) {
                // Takes away the sideways and forward speed in every frame but keeps the vertical
                // one, so the rider still falls to the ground and the run ends because it has
                // stopped.
                body->SetVelocity({0, body->Velocity().y, 0});
                runtime.Frame(1.0 / 60.0);
            }
            ASSERT_EQ(manager.GetGameState(), GameState::GameOver) << "the run never stopped";
            auto* tally = game->FindComponent<Frostmere::Runtime::UI::GameOver::VictoryTallyWindow>(true);
            ASSERT_NE(tally, nullptr);
            for (int i = 0; i < 240; ++i) runtime.Frame(1.0 / 60.0);
            tally->OnClickContinue();
            // Snapshots are taken during these ten seconds and not just after them, because the
            // flying chips may be gone by the end.
            for (int i = 0; i < 600; ++i) {
                runtime.Frame(1.0 / 60.0);
                if (i % 20 == 0) CollectAll(runtime, present);
            }
            // Back to the menu before levels are loaded by hand, so that this run's end screen is
            // not left open.
            manager.Restart(false, true);
            for (int i = 0; i < 300 && manager.GetGameState() != GameState::Menu; ++i) runtime.Frame(1.0 / 60.0);
        }

        // Every shipped level scene and event scene, loaded through the levels manager in turn.
        std::vector<std::string> levelScenes, eventScenes;
        for (const auto& entry : std::filesystem::directory_iterator(scenes)) {
            const std::string file = entry.path().filename().string();
            // The name is the part before the suffix: "level_3.scene.json" gives "level_3". Files
            // without the suffix are passed over, and rfind with position 0 matches a prefix only
            // at the very start.
            const auto suffix = file.find(".scene.json");
            if (suffix == std::string::npos) continue;
            const std::string name = file.substr(0, suffix);
            if (name.rfind("level_", 0) == 0) levelScenes.push_back(name);
            if (name.rfind("event_", 0) == 0) eventScenes.push_back(name);
        }
        // An empty list would let the loops below pass without loading anything.
        ASSERT_FALSE(levelScenes.empty());
        ASSERT_FALSE(eventScenes.empty());
        auto loadAndCount = [&](const std::string& name, bool event) {
            // The counter is compared with its value before the request, so earlier loads do not
            // count as this one. A scene that does not finish within 600 frames is reported by
            // name, and the others still get their turn.
            const int before = loads;
            if (event) levels.LoadEventScene(name);
            else levels.LoadLevel(name);
            for (int i = 0; i < 600 && loads == before; ++i) runtime.Frame(1.0 / 60.0);
            EXPECT_GT(loads, before) << name << " never finished loading";
            for (int i = 0; i < 10; ++i) runtime.Frame(1.0 / 60.0);
            CollectAll(runtime, present);
        };
        for (const auto& name : levelScenes) loadAndCount(name, false);
        for (const auto& name : eventScenes) loadAndCount(name, true);

        // Every window of a game state, and every popup, shown once.
        auto& container = *game->FindComponent<SceneLifetimeScope>()->GetContainer();
        auto& flow = container.Resolve<Frostmere::UI::IGameFlow>();
        auto& popups = container.Resolve<Frostmere::UI::PopupManager>();
        // Takes a single snapshot, after the last of the n frames; what comes and goes in between
        // is not seen. Callers that need more call it repeatedly with a small n.
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
            CollectAll(runtime, present);
        };
        // The menu comes last, so the steps that follow start from there.
        for (GameState state : {GameState::Shop, GameState::IAPStore, GameState::LevelUp, GameState::Menu}) {
            flow.SetState(state, false);
            frames(60);
        }
        // The chest button opens the regular chest on its stage.
        if (auto* menu = container.Resolve<Frostmere::UI::WindowManager>().Get<Frostmere::UI::MenuMainUI>()) {
            menu->onClickChest();
            frames(400);
            flow.SetState(GameState::Menu, false);
            frames(30);
        }
        std::vector<Frostmere::UI::PopupBase*> all;
        for (const auto& root : game->RootObjects()) root->GetComponentsInChildren(all, true);
        for (auto* popup : all) {
            // The queue is emptied before the open popup is closed, so that no waiting popup takes
            // its place and covers the one to be shown.
            popups.ClearQueue();
            if (auto* current = popups.CurrentPopup()) popups.Close(*current);
            frames(30);
            {
                // Opened as the player's own press would: the menu's pacing holds back only what the game opens.
                Engine::UiEventSystem::PlayerInputScope press(runtime.GetSystem<Engine::UiSystem>()->Events());
                popup->Show();
            }
            frames(90);
        }
        popups.ClearQueue();
        if (auto* current = popups.CurrentPopup()) popups.Close(*current);
        frames(30);
        // A running festival's window lays out its track of tiers.
        {
            using namespace Runtime::Features::LiveOps::EventPass;
            auto& pass = container.Resolve<EventPassController>();
            const std::string id = container.Resolve<EventPassConfig>().EventId();
            const DateTime now = GameTime::UtcNow();
            // The window began a day ago and ends in six days, so the present moment lies well
            // inside it.
            pass.StartWindow(id, now.AddDays(-1), now.AddDays(6));
            EXPECT_TRUE(pass.IsEventActive(id)) << "the festival never started";
            {
                Engine::UiEventSystem::PlayerInputScope press(runtime.GetSystem<Engine::UiSystem>()->Events());
                popups.ShowOnTop(Runtime::Features::LiveOps::EventPass::UI::FarmFestPopup::Id, false);
            }
            frames(90);
            popups.ClearQueue();
            if (auto* current = popups.CurrentPopup()) popups.Close(*current);
            frames(30);
        }
        // The reward screen fills its grid and its counters when a group goes down the reward road.
        {
            using namespace Runtime::Features::Rewards;
            // Set by the callback handed to the reward screen. Nothing is pressed here; the loop
            // below waits up to 600 frames for it and takes a snapshot every ten, so the screen is
            // caught while it fills.
            bool closed = false;
            container.Resolve<RewardGranterController>().GrantAndShow(
                LiveOpsReward{RewardPresentation::Normal,
                              ChestType::None,
                              {RewardEntry{RewardType::Coins, 50, 0, ChestType::None},
                               RewardEntry{RewardType::Gems, 5, 0, ChestType::None}}},
                nullptr, [&closed] { closed = true; });
            for (int i = 0; i < 60 && !closed; ++i) frames(10);
            EXPECT_TRUE(closed) << "the reward screen never closed";
        }
        // The weekly board fills its rows and its milestone track once the weekly tasks open (level 5).
        {
            // From level 1, four steps lead to level 5. The week is checked after them, so that
            // the check meets the raised level.
            for (int i = 0; i < 4; ++i) levels.SetNextLevel();
            auto& weekly = container.Resolve<Runtime::Features::LiveOps::WeeklyTasks::WeeklyTasksController>();
            weekly.CheckWeek();
            EXPECT_TRUE(weekly.IsActive()) << "the weekly tasks never opened";
            {
                Engine::UiEventSystem::PlayerInputScope press(runtime.GetSystem<Engine::UiSystem>()->Events());
                popups.ShowOnTop(Runtime::Features::Quests::UI::WeeklyTasksPopup::PopupId, false);
            }
            frames(60);
            // Each part is looked up with care and a missing one is not reported here; component
            // types that then fail to appear turn up in the list of missing ones at the end.
            if (auto* weeklyPopup = popups.CurrentPopup())
                if (auto* tab = weeklyPopup->GetGameObject().FindChild("Tabs/WeeklyTab"))
                    if (auto* button = tab->GetComponent<Frostmere::UI::TweenButton>()) button->Press();
            frames(90);
        }
        // The scenes go while the runtime and the context still exist. The unloading callback may
        // still write to the set of present types, which lives outside this block.
        runtime.DestroyScenes();
    }
    completion.Release();
    loaded.Release();

    // A type counts as present when it or a type derived from it is.
    std::set<std::string> covered;
    // Climbs from each type found to all its bases, so a base class that is never placed itself is
    // covered by a type derived from it. A name already covered is not followed again, which also
    // ends any circle. Engine types get in as well, harmlessly, since only the game's defined
    // types are looked up.
    for (const auto& name : present) {
        std::vector<std::string> stack{name};
        while (!stack.empty()) {
            const std::string type = stack.back();
            stack.pop_back();
            if (!covered.insert(type).second) continue;
            if (auto it = types.find(type); it != types.end())
                for (const auto& base : it->second.bases) stack.push_back(base);
        }
    }
    std::vector<std::string> missing;
    for (const auto& name : defined)
        if (!covered.count(name) && !NotPlaced.count(name) && !PlacedByOtherBranches.count(name) && !PlacedNowhereYet.count(name))
            missing.push_back(name);
    std::string list;
    for (const auto& name : missing) list += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << missing.size() << " component types are placed nowhere:" << list;
    // Keeps the list of exceptions honest both ways: an entry fails when its type is gone from the
    // sources, and also when the type has been placed after all and needs no excuse.
    for (const auto& [name, reason] : NotPlaced) {
        EXPECT_TRUE(defined.count(name)) << name << " is no longer a component type of the game";
        EXPECT_FALSE(covered.count(name)) << name << " is placed now: take it off the list";
    }
    // Not checked against the defined types, so an entry may name a type that these sources do not
    // have yet.
    for (const auto& [name, branch] : PlacedByOtherBranches)
        EXPECT_FALSE(covered.count(name)) << name << " is placed now (" << branch << "): take it off the list";
    for (const auto& [name, owner] : PlacedNowhereYet) {
        EXPECT_TRUE(defined.count(name)) << name << " is no longer a component type of the game";
        EXPECT_FALSE(covered.count(name)) << name << " is placed now (" << owner << "): take it off the list";
    }
}

} // namespace
