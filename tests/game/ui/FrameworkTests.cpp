// Windows with counted layer hiding, the popup queue and the currency bar's counting.
#include "UiTestFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "engine/core/Log.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/CurrencyLabel.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/PopupButton.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenWindow.h"
#include "game/ui/UILayerManager.h"

#include <string>
#include <vector>

using namespace Frostmere;
using namespace Frostmere::UI;

namespace {

// Puts two layers under one manager. The tests read hiding from the layer roots themselves: a
// hidden layer is one whose root object is inactive.
class LayerTest : public UiTestFixture {
protected:
    LayerTest() {
        auto& root = Rect(nullptr, "Layers");
        screens = &Rect(&root, "Screens");
        overlay = &Rect(&root, "CurrencyOverlay");
        manager = &root.AddComponent<UILayerManager>();
        manager->SetLayerRoot(UILayer::Screen, screens);
        manager->SetLayerRoot(UILayer::CurrencyOverlay, overlay);
    }
    TweenWindow& Window(const char* name, std::vector<UILayer> layers) {
        auto& o = Rect(nullptr, name);
        // Switched off before the component is added, so the window begins hidden and holds no
        // layer until a test shows it.
        o.SetActive(false);
        auto& w = o.AddComponent<TweenWindow>();
        w.SetHideLayers(*manager, std::move(layers));
        return w;
    }
    Engine::GameObject* screens;
    Engine::GameObject* overlay;
    UILayerManager* manager;
};

TEST_F(LayerTest, NestedWindowsHideALayerUntilTheLastOneCloses) {
    auto& a = Window("A", {UILayer::Screen, UILayer::CurrencyOverlay});
    auto& b = Window("B", {UILayer::Screen});
    a.SetActive(true);
    b.SetActive(true);
    EXPECT_FALSE(screens->ActiveSelf());
    EXPECT_FALSE(overlay->ActiveSelf());
    // Hiding is counted per layer: A and B both hold Screen, while A alone holds the overlay.
    // Closing A therefore frees the overlay and leaves Screen with a count of 1.
    EXPECT_EQ(manager->HideCount(UILayer::Screen), 2);

    a.SetActive(false);
    Step(0.3);
    EXPECT_FALSE(screens->ActiveSelf()) << "B still hides the screens";
    EXPECT_TRUE(overlay->ActiveSelf());
    // The second argument asks for an immediate hide, so no step is needed before the screens are
    // back.
    b.SetActive(false, true);
    EXPECT_TRUE(screens->ActiveSelf());
    manager->Restore({UILayer::Screen});
    EXPECT_EQ(manager->HideCount(UILayer::Screen), 0) << "a further restore stays at 0";
}

TEST_F(LayerTest, ADelayedShowHidesItsLayersWhenTheDelayHasPassed) {
    auto& a = Window("A", {UILayer::Screen});
    a.SetActive(true, 0.5f, false);
    EXPECT_TRUE(screens->ActiveSelf());
    // Here 0.3 of the 0.5 seconds have passed, and 0.6 after the next step. The layers must stay
    // up while the window is still waiting.
    Step(0.3);
    EXPECT_TRUE(screens->ActiveSelf());
    Step(0.3);
    EXPECT_FALSE(screens->ActiveSelf());
    EXPECT_TRUE(a.GetGameObject().ActiveSelf());
}

TEST_F(LayerTest, ShowAndHideCallbacksComeInOrderAndOnlyOnce) {
    auto& w = Window("W", {});
    std::vector<std::string> calls;
    auto onBeginShow = w.OnBeginShow.Add([&] { calls.push_back("beginShow"); });
    auto onShowed = w.OnShowed.Add([&] { calls.push_back("showed"); });
    auto onBeginHide = w.OnBeginHide.Add([&] { calls.push_back("beginHide"); });
    auto onHided = w.OnHided.Add([&] { calls.push_back("hided"); });
    auto onHideComplete = w.OnHideComplete.Add([&] { calls.push_back("hideComplete"); });
    w.SetActive(true);
    w.SetActive(true); // already on its way: nothing
    Step(0.3);
    EXPECT_TRUE(w.IsActive());
    w.SetActive(false);
    Step(0.05);
    // The second call restarts the running hide, so beginHide comes twice, while hided and
    // hideComplete come once, from the run that reaches its end.
    w.SetActive(false); // still active: starts the hide over
    Step(0.3);
    EXPECT_FALSE(w.GetGameObject().ActiveSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"beginShow", "showed", "beginHide", "beginHide", "hided", "hideComplete"}));

    calls.clear();
    w.SetActive(true, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"beginShow"})) << "an immediate show never reports the animation's end";
    // The window is fully opaque at once, before a frame has run.
    EXPECT_FLOAT_EQ(w.CanvasGroup().Alpha(), 1.0f);
}

TEST_F(LayerTest, AWindowDestroyedWhileShownGivesItsLayersBack) {
    auto& a = Window("A", {UILayer::Screen});
    a.SetActive(true);
    EXPECT_FALSE(screens->ActiveSelf());
    runtime.Destroy(a.GetGameObject());
    // One frame after the destroy is enough. Without the give-back the layer's count would stay at
    // 1 and the screens would remain hidden.
    Step(1.0 / 60.0);
    EXPECT_TRUE(screens->ActiveSelf());
}

// Gives the popups a class of their own, whose name appears in the error that GetPopup throws for
// a wrong type.
class TestPopup : public PopupBase {
public:
    const char* TypeName() const override { return "TestPopup"; }
};

// The game's state as the popup manager reads it; the change is told as the game tells it.
class StateOnlyFlow final : public IGameFlow {
public:
    GameState CurrentState() const override { return state; }
    void SetState(GameState next, bool cut) override {
        // The old state is saved and the new one stored before the event goes out, so a listener
        // that asks CurrentState gets the same answer as the event carries.
        const GameState previous = state;
        state = next;
        EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(next, previous, cut, false));
    }
    void Restart(bool, bool) override {}
    void Boost() override {}
    CallbackList<bool, Engine::Vector3, Engine::Vector3>& OnStopped() override { return stopped; }
    CallbackList<std::shared_ptr<GameOverRewards>>& OnCoinsThrown() override { return thrown; }
    GameState state = GameState::None;
    CallbackList<bool, Engine::Vector3, Engine::Vector3> stopped;
    CallbackList<std::shared_ptr<GameOverRewards>> thrown;
};

class PopupTest : public UiTestFixture {
protected:
    PopupTest() {
        auto& layers = Rect(nullptr, "Layers");
        screens = &Rect(&layers, "Screens");
        auto& layerManager = layers.AddComponent<UILayerManager>();
        layerManager.SetLayerRoot(UILayer::Screen, screens);

        auto& root = Rect(nullptr, "Popups");
        // The root stays off while it is put together and is switched on after the popups,
        // backdrop and flow are in place, so the manager starts with all of them ready.
        root.SetActive(false);
        auto& dimObject = Rect(&root, "Dim");
        dim = &dimObject.AddComponent<Engine::Image>();
        dim->SetColor({0, 0, 0, 1});
        for (const char* id : {"A", "B", "C"}) {
            auto& o = Rect(&root, id);
            auto& p = o.AddComponent<TestPopup>();
            p.SetPopupId(id);
            p.SetHideLayers(layerManager, {UILayer::Screen});
            popups.push_back(&p);
        }
        // A popup without an id must not upset the manager as it starts.
        auto& unnamed = Rect(&root, "Unnamed");
        unnamed.AddComponent<TestPopup>();
        manager = &root.AddComponent<PopupManager>();
        manager->SetDim(dim);
        manager->Construct(flow);
        root.SetActive(true);
        heard = EventBus<PopupShownEvent>::Register(
            this, [this](const PopupShownEvent& e) { shown.push_back(e.Name + ":" + e.Reason); });
    }
    std::string Current() const { return manager->CurrentPopup() ? manager->CurrentPopup()->GetPopupId().ToString() : "-"; }

    Engine::GameObject* screens;
    Engine::Image* dim;
    std::vector<TestPopup*> popups;
    PopupManager* manager;
    StateOnlyFlow flow;
    std::vector<std::string> shown;
    // Declared last and so destroyed first, before the shown list that its handler writes to.
    Engine::Connection heard;
};

TEST_F(PopupTest, QueuedPopupsFollowEachOtherAfterEachHideBehindOneBackdrop) {
    for (auto* p : popups) EXPECT_FALSE(p->GetGameObject().ActiveSelf()) << "registered popups start hidden";
    manager->Enqueue("A", "main_menu");
    manager->Enqueue("B");
    manager->Enqueue("C", "inside_level");
    manager->Enqueue("B"); // already queued: keeps its place
    manager->Enqueue("Missing");
    EXPECT_EQ(Current(), "A");
    // A is showing and so is not in the queue. The repeated B and the unknown id add nothing,
    // which leaves B and C.
    EXPECT_EQ(manager->QueueLength(), 2u);
    Step(0.3);
    EXPECT_NEAR(dim->GetColor().a, 0.75f, 1e-3);
    EXPECT_FALSE(screens->ActiveSelf());

    std::vector<std::string> order{Current()};
    for (int i = 0; i < 3; ++i) {
        // Each round closes the current popup, sees it still current during its hide, then lets
        // the next one in. The third round has nothing to follow it and ends with no popup.
        manager->CloseTop();
        EXPECT_EQ(Current(), order.back()) << "the popup stays current until its hide has ended";
        Step(0.3);
        order.push_back(Current());
        if (i < 2) {
            EXPECT_TRUE(dim->GetGameObject().ActiveSelf()) << "the backdrop stays up between popups";
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "-"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"A:main_menu", "C:inside_level"})) << "empty reasons are not reported";
    Step(0.3);
    EXPECT_FALSE(dim->GetGameObject().ActiveSelf());
    EXPECT_TRUE(screens->ActiveSelf());
}

TEST_F(PopupTest, ShowOnTopHidesTheCurrentPopupAndBringsItBackAfterwards) {
    manager->Enqueue("A");
    manager->Enqueue("C");
    Step(0.3);
    // With false, A is hidden but set aside, not closed, so it returns when B closes, ahead of C,
    // although C was already in the queue.
    manager->ShowOnTop("B", false);
    Step(0.3);
    EXPECT_EQ(Current(), "B");
    EXPECT_FALSE(popups[0]->GetGameObject().ActiveSelf());
    popups[1]->Close();
    Step(0.3);
    EXPECT_EQ(Current(), "A");
    popups[0]->Close();
    Step(0.3);
    EXPECT_EQ(Current(), "C");

    // With true, C stays visible beneath A but stops taking raycasts, so taps cannot reach it
    // until A has closed.
    manager->ShowOnTop("A", true);
    Step(0.3);
    EXPECT_TRUE(popups[2]->IsActive()) << "kept visible under the backdrop";
    EXPECT_FALSE(popups[2]->CanvasGroup().BlocksRaycasts());
    popups[0]->Close();
    Step(0.3);
    EXPECT_EQ(Current(), "C");
    EXPECT_TRUE(popups[2]->CanvasGroup().BlocksRaycasts());
}

TEST_F(PopupTest, APopupDestroyedWhileShownLetsTheQueueGoOnAndItsLayersComeBack) {
    manager->Enqueue("A");
    manager->Enqueue("B");
    Step(0.3);
    EXPECT_FALSE(screens->ActiveSelf());
    // A is destroyed without a Close, so the queue cannot count on the usual end of a hide to move
    // on. A's hold on the screens must go too, or they would stay hidden after B closes.
    runtime.Destroy(popups[0]->GetGameObject());
    Step(0.3);
    EXPECT_EQ(Current(), "B");
    popups[1]->Close();
    Step(0.5);
    EXPECT_EQ(Current(), "-");
    EXPECT_TRUE(screens->ActiveSelf()) << "both popups gave the screens back";
    EXPECT_FALSE(dim->GetGameObject().ActiveSelf());
}

TEST_F(PopupTest, ABackdropTapIsIgnoredByAPopupThatForbidsIt) {
    popups[0]->SetAllowBackgroundClose(false);
    manager->Enqueue("A");
    Step(0.3);
    // CloseTop is the path of a backdrop tap and obeys the popup's own setting, so A stays
    // current.
    manager->CloseTop();
    Step(0.3);
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(manager->GetPopup<TestPopup>("A"), popups[0]);
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked: it names the
    // id, the actual class and the one asked for.
    try {
        manager->GetPopup<SimplePopup>("A");
        ADD_FAILURE() << "a popup of another class";
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ(e.what(), "[PopupManager] Popup 'A' is TestPopup, expected SimplePopup.");
    }
}

// While the menu shows, what the game opens by itself comes one popup a visit, the others wait in
// the order asked for the next visits; what the player opens shows at once, a popup taken back
// stops waiting, and outside the menu the queue works as before.
TEST_F(PopupTest, WhatTheGameOpensByItselfInTheMenuComesOneAVisit) {
    auto enter = [&](GameState state) { flow.SetState(state, false); };
    auto visit = [&] {
        enter(GameState::Play);
        enter(GameState::Menu);
    };
    auto closeCurrent = [&] {
        if (manager->CurrentPopup()) manager->CurrentPopup()->Close();
        Step(0.3);
    };
    enter(GameState::Menu);
    manager->Enqueue("A", "auto");
    manager->Enqueue("B");
    // A has taken this visit's one automatic opening, so B waits, and C waits too even though it
    // asked to be on top.
    manager->ShowOnTop("C", false);
    Step(0.3);
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(manager->QueueLength(), 0u);
    EXPECT_EQ(manager->HeldLength(), 2u);
    {
        // Inside this scope a request counts as the player's own. B, held until now, moves to the
        // queue behind A, so 0 queued and 2 held become 1 and 1.
        Engine::UiEventSystem::PlayerInputScope press(ui.Events());
        manager->Enqueue("B"); // the player's button: no waiting
    }
    EXPECT_EQ(manager->QueueLength(), 1u);
    EXPECT_EQ(manager->HeldLength(), 1u);
    closeCurrent();
    EXPECT_EQ(Current(), "B");
    closeCurrent();
    EXPECT_EQ(Current(), "-");

    // C did not follow when B closed, although nothing was showing; it takes a new return to the
    // menu to let it out.
    visit();
    EXPECT_EQ(Current(), "C") << "the waiting popup is the next visit's one";
    manager->Enqueue("A");
    EXPECT_EQ(manager->HeldLength(), 1u);
    // Close on a popup that is still waiting takes it off the held list, so the following visit
    // opens nothing.
    popups[0]->Close(); // taken back while it waits
    EXPECT_EQ(manager->HeldLength(), 0u);
    closeCurrent();
    visit();
    EXPECT_EQ(Current(), "-") << "nothing was left waiting";

    // Outside the menu nothing is held: the same kind of requests now give one popup shown and one
    // queued.
    enter(GameState::GameOver);
    manager->Enqueue("A");
    manager->Enqueue("B");
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(manager->QueueLength(), 1u) << "outside the menu the queue is as it always was";
    EXPECT_EQ(manager->HeldLength(), 0u);
}

// A listener of the state change that is called before the manager (its binding took an earlier
// slot) and opens popups on the return to the menu is paced as one called after it: the popup
// that waited from the last visit comes first, the new ones wait.
TEST_F(PopupTest, PopupsOpenedOnTheReturnToTheMenuArePacedWhateverTheListenersOrder) {
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "listener before the manager" : "listener after the manager");
        // Both rounds share one manager and flow, so each has to begin outside the menu with
        // nothing shown or queued.
        flow.SetState(GameState::Play, false);
        manager->ClearQueue();
        if (manager->CurrentPopup()) manager->CurrentPopup()->Close();
        Step(0.3);
        Engine::Connection opener;
        // Switching the manager off and on around the registration moves its binding behind the
        // listener's. The listener's requests then arrive before the manager has heard of the
        // return to the menu.
        if (before) manager->SetEnabled(false); // frees the manager's slot for the listener
        opener = EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
            if (e.state != GameState::Menu) return;
            manager->Enqueue("B", "auto");
            manager->Enqueue("C", "auto");
        });
        if (before) manager->SetEnabled(true);
        flow.SetState(GameState::Menu, false);
        Step(0.3);
        EXPECT_EQ(Current(), "B");
        EXPECT_EQ(manager->QueueLength(), 0u);
        EXPECT_EQ(manager->HeldLength(), 1u) << "one automatic popup a visit";
        // Left registered, the listener would ask for B and C again at the next return, and the
        // test could not tell whether the held C came by itself.
        opener.Release();
        manager->CurrentPopup()->Close();
        Step(0.3);
        flow.SetState(GameState::Play, false);
        flow.SetState(GameState::Menu, false);
        EXPECT_EQ(Current(), "C") << "the popup that waited is the next visit's one";
        EXPECT_EQ(manager->HeldLength(), 0u);
        manager->CurrentPopup()->Close();
        Step(0.3);
    }
}

// A scene button opens its popup queued or on top; without an id it only says so.
TEST_F(PopupTest, PopupButtonsOpenByIdInTheirMode) {
    // This button keeps its default mode, which queues. The flow stays in state None, so the
    // menu's pacing plays no part here.
    auto& queued = Rect(nullptr, "QueueButton").AddComponent<PopupButton>();
    queued._popupId = "B";
    queued.Construct(*manager);
    auto& onTop = Rect(nullptr, "TopButton").AddComponent<PopupButton>();
    onTop._popupId = "C";
    onTop._mode = PopupOpenMode::ShowOnTop;
    onTop.Construct(*manager);
    manager->Enqueue("A");
    Step(0.3);
    queued.OpenPopup();
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(manager->QueueLength(), 1u);
    onTop.OpenPopup();
    // Long enough for A to hide and C to take its place.
    Step(0.6);
    EXPECT_EQ(Current(), "C") << "on top of A, ahead of B";
    Engine::LogCapture log;
    auto& empty = Rect(nullptr, "EmptyButton").AddComponent<PopupButton>();
    empty.Construct(*manager);
    empty.OpenPopup();
    EXPECT_TRUE(log.Contains("[PopupButton] Can't find popup with id => "));
}

class CurrencyLabelTest : public UiTestFixture {
protected:
    CurrencyLabelTest() {
        // Set before the label exists, so its first text is the balance, with no count up from 0.
        coins.SetValue(100, false, true);
        auto& o = Rect(nullptr, "Coins");
        text = &Rect(&o, "Value").AddComponent<Engine::Text>();
        auto& icon = Rect(&o, "Icon");
        label = &o.AddComponent<CurrencyLabel>();
        label->Setup(&coins, text, &icon.AddComponent<Engine::Image>(), &icon);
        label->OnEnable(); // the setup came after the object woke
    }
    // The label lets go of the currency when it goes, so it goes first.
    ~CurrencyLabelTest() override { runtime.DestroyScenes(); }
    Currency coins{"_coins_test", "Coins"};
    Engine::Text* text;
    CurrencyLabel* label;
};

TEST_F(CurrencyLabelTest, LandingIconsStepTheNumberAndTheFinalUpdateCountsOnToTheBalance) {
    EXPECT_EQ(text->GetText(), "100");
    EXPECT_EQ(coins.IconRectTransform(), label);
    // The balance is 120 from here on while the text lags behind: two landings of 5 bring it to
    // 110, and Update then starts the count over the last 10.
    coins.AddValue(20, true); // a grant credits silently
    EXPECT_EQ(text->GetText(), "100");
    for (int amount : {5, 5}) coins.NotifyIconLanded(amount);
    EXPECT_EQ(text->GetText(), "110") << "a landing adds its share at once";
    coins.Update();
    Step(0.5);
    // Half a second in, the number must lie strictly between the ends, so the count is neither a
    // jump nor already over; after 1.1 seconds it has arrived.
    const int midway = std::stoi(text->GetText());
    EXPECT_GT(midway, 110);
    EXPECT_LT(midway, 120);
    Step(0.6);
    EXPECT_EQ(text->GetText(), "120");

    coins.SetValue(40, false, false);
    Step(0.3); // a count down takes a quarter of the time
    EXPECT_EQ(text->GetText(), "40");
}

} // namespace
