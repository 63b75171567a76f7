/*
 * Lets the controllers of the chain, the piggy bank and Black Friday run without a user interface.
 * A controller is handed one of the Screens structs, which converts to a set of views referring to
 * its members, so the struct has to outlive the controller. Calls from the controller end up in
 * counters, flags and vectors that a test reads, while player input goes the other way, by raising
 * the callback list of a popup or button. Waits and animations call their done function on the
 * spot, so a sequence runs through without any time passing.
 */
#pragma once
// The chain offer, the piggy bank and Black Friday over a fresh store: their data sets written to
// a folder and built, the reward road with a screen the test closes, a device clock the test
// moves, and views that record what the offers asked of them.
#include "OfferTestSupport.h"

#include "game/liveops/blackfriday/BlackFridayController.h"
#include "game/liveops/chain/ChainOfferController.h"
#include "game/liveops/piggy/PiggyBankController.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/events/ShellEvents.h"

namespace TimedOfferTest {

using namespace OfferTest;
namespace Chain = Frostmere::Runtime::Features::ChainOffer;
namespace Piggy = Frostmere::Runtime::Features::Piggybank;
namespace BF = Frostmere::Runtime::Features::BlackFriday;

// The three data sets as the registry builds them from a folder.
class TimedDataSets {
public:
    // The order matters: the files are written before the manifest is loaded from the folder, and
    // the remote config is made ready before the tick that follows. Each stream is a temporary
    // that closes at the end of its statement, so the text is written out by then.
    TimedDataSets(const std::filesystem::path& folder, const std::string& chain, const std::string& piggy,
                  const std::string& blackFriday) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "manifest.json") << R"({"dataSets":[
            {"id":"ChainOffers","kind":"csv","file":"ChainOffers.csv","separator":"comma","keys":["value"]},
            {"id":"PiggyBank","kind":"csv","file":"PiggyBank.csv","separator":"comma","keys":["value"]},
            {"id":"BlackFriday","kind":"json","file":"BlackFriday.json","recordType":"BlackFridayRemoteData"}]})";
        // The strings hold rows without a heading, so one is put in front; its second column is
        // the value key that the manifest lists.
        std::ofstream(folder / "ChainOffers.csv") << "id,value\n" << chain;
        std::ofstream(folder / "PiggyBank.csv") << "id,value\n" << piggy;
        std::ofstream(folder / "BlackFriday.json") << blackFriday;
        _registry = std::make_unique<Runtime::Database::DatabaseController>(Runtime::Database::DatabaseManifest::Load(folder),
                                                                            _remote);
        _remote.BecomeReady();
        _registry->Tick(0);
    }

private:
    // Declared before the registry, which is built on it, so that it is destroyed after the
    // registry.
    ConfigTests::FakeRemoteConfig _remote;
    std::unique_ptr<Runtime::Database::DatabaseController> _registry;
};

// Mondays to Wednesdays from 5 January 2026 (a Monday).
inline const char* ShippedChain = "schedule_anchor,2026-01-05\nschedule_phases,Mon:3\n";
// Five days open, two closed, from Monday 5 January 2026.
inline const char* ShippedPiggy =
    "enabled,true\nschedule_anchor,2026-01-05\nschedule_duration_days,5\nschedule_cooldown_days,2\n";
// The whole content of the JSON file, unlike the two row lists above, which get their heading when
// they are written.
inline const char* ShippedBlackFriday =
    R"({"IsEnabled":true,"MinLevel":2,"ScheduleStart":"2026-11-27","ScheduleEnd":"2026-11-30"})";

// Asks DeviceClock anew on each call, so a source set later takes effect here too.
struct DeviceTime final : ITimeProvider {
    DateTime UtcNow() const override { return DeviceClock::UtcNow(); }
};

struct ChainPopup final : Chain::UI::IChainOfferPopup {
    std::vector<std::string> shown;
    std::vector<int> setups; // current step of each Setup
    int closes = 0, sequences = 0;
    bool open = false, interactable = true;
    CallbackList<int, Engine::RectTransform*> clicked;
    CallbackList<int, Engine::RectTransform*>& OnStepButtonClicked() override { return clicked; }
    void Setup(const std::vector<Chain::OfferEntry>&, const std::vector<std::string>&, int current) override {
        setups.push_back(current);
    }
    void Refresh(const Chain::ChainOfferDisplayData&) override {}
    void PlayClaimSequence(const std::vector<Chain::OfferEntry>&, const std::vector<std::string>&, int,
                           std::function<void()> done) override {
        // Counted and finished at once: done runs before this call returns, so whatever the
        // controller does after a claim happens inside it.
        ++sequences;
        done();
    }
    void PlayClaimAnimation(std::function<void()> done) override { done(); }
    void SetInteractable(bool value) override { interactable = value; }
    Engine::RectTransform* CurrentClaimedRect() override { return nullptr; }
    void Show(const std::string& reason) override {
        shown.push_back(reason);
        open = true;
    }
    // Like the real popup: a claim holds the player's close back, not the controller's own.
    void Close() override {
        if (!interactable) return;
        Dismiss();
    }
    // Closes whatever interactable says. A Close that passes its check ends here too, so closes
    // counts both.
    void Dismiss() override {
        ++closes;
        open = false;
    }
    bool IsShownInScene() const override { return open; }
};

struct ChainButton final : Chain::UI::IChainOfferMenuButton {
    bool visible = false;
    CallbackList<> click;
    CallbackList<>& OnClick() override { return click; }
    bool IsVisible() const override { return visible; }
    void MarkVisible() override { visible = true; }
    void TransitionIn(float, bool) override { visible = true; }
    void Hide() override { visible = false; }
    void SetRemainingTime(TimeSpan) override {}
};

struct ChainScreens final {
    ChainPopup popup;
    ChainButton button;
    operator Chain::ChainOfferViews() { return {popup, button}; }
};

struct PiggyPopup final : Piggy::UI::IPiggyBankPopup {
    CallbackList<> buy;
    std::vector<bool> shown; // first-time flags
    int closes = 0;
    // Overwritten by each Refresh, so a test sees the latest data and not the steps that led
    // there.
    Piggy::PiggyBankDisplayData last;
    CallbackList<>& OnBuyClicked() override { return buy; }
    void Refresh(const Piggy::PiggyBankDisplayData& data) override { last = data; }
    void Show(bool firstTime) override { shown.push_back(firstTime); }
    // Points at the list PiggyScreens shares between the popup and the reward screen. Enqueue
    // dereferences it unchecked, so it has to be set first.
    std::vector<std::string>* enqueued = nullptr;
    void Enqueue() override { enqueued->push_back(Piggy::PiggyBankViews::PopupId); }
    void Close() override { ++closes; }
};

struct PiggyButton final : Piggy::UI::IPiggyBankMenuButton {
    CallbackList<> click;
    bool shown = false;
    // Stays -1 until SetFillState is called, which tells a fill that was never set from an empty
    // one at 0.
    int fill = -1;
    CallbackList<>& OnClick() override { return click; }
    void SetEventEndTime(DateTime) override {}
    void ClearEventEndTime() override {}
    void SetIcon(const std::string&) override {}
    void SetFillState(int current, int, int) override { fill = current; }
    bool IsShown() const override { return shown; }
    // Both requests act on true alone: with the button shown, SetRequestShow(false) leaves it
    // shown, and SetRequestHide(false) changes nothing either.
    void SetRequestShow(bool value) override { shown = shown || value; }
    void SetRequestHide(bool value) override { shown = shown && !value; }
};

// Every step ends at once; the test reads what the sequence showed.
struct PiggyRewardScreen final : Piggy::UI::IPiggyBankRewardScreen {
    CallbackList<> onShown;
    std::vector<std::string> steps;
    CallbackList<>& Shown() override { return onShown; }
    std::vector<std::string>* enqueued = nullptr;
    void Enqueue() override {
        enqueued->push_back(Piggy::PiggyBankViews::RewardPopupId);
        // Raised straight after queueing, so the reward sequence can run inside the Enqueue call.
        // The id is recorded first and keeps its place ahead of anything the listeners queue.
        onShown();
    }
    void EnterCollectState(const std::string& icon) override { steps.push_back("collect " + icon); }
    void WaitForTap(std::function<void()> done) override { done(); }
    void EnterRewardState(std::int32_t reward, std::function<void()> done) override {
        // Steps are kept as text such as "reward 10", so a test can compare the order and the
        // values of a sequence in one go.
        steps.push_back("reward " + std::to_string(reward));
        done();
    }
    void EnterNextLevelState(const std::string& icon, const std::string& name, std::function<void()> done) override {
        steps.push_back("next " + icon + " " + name);
        done();
    }
    void WaitForConfirm(std::function<void()> done) override { done(); }
    void CloseAndWait(std::function<void()> done) override {
        steps.push_back("close");
        done();
    }
};

struct PiggyScreens final {
    PiggyPopup popup;
    PiggyButton button;
    PiggyRewardScreen reward;
    // One list for both windows keeps the order in which they were queued relative to each other.
    std::vector<std::string> enqueued;
    PiggyScreens() { popup.enqueued = reward.enqueued = &enqueued; }
    // A copy would take over pointers to the original's list, so copying is ruled out.
    PiggyScreens(const PiggyScreens&) = delete;
    operator Piggy::PiggyBankViews() { return {popup, button, reward}; }
};

// Setups are all kept, not just the last, so a test can follow how the display changed from one to
// the next.
struct BFPopup final : BF::UI::IBlackFridayPopup {
    CallbackList<int, Engine::RectTransform*> offer;
    CallbackList<Engine::RectTransform*> buyAll;
    std::vector<std::string> shown;
    std::vector<BF::BlackFridayDisplayData> setups;
    int closes = 0;
    CallbackList<int, Engine::RectTransform*>& OfferPurchaseClicked() override { return offer; }
    CallbackList<Engine::RectTransform*>& BuyAllClicked() override { return buyAll; }
    void Setup(const BF::BlackFridayDisplayData& data) override { setups.push_back(data); }
    void Show(const std::string& reason) override { shown.push_back(reason); }
    void Close() override { ++closes; }
};

struct BFButton final : BF::UI::IBlackFridayMenuButton {
    CallbackList<> click;
    int shows = 0, hides = 0;
    CallbackList<>& OnClick() override { return click; }
    void SetRemainingTime(TimeSpan) override {}
    // A bool adds 1 or 0, so requests with false leave the count as it is.
    void SetRequestShow(bool value) override { shows += value; }
    void SetRequestHide(bool value) override { hides += value; }
};

struct BFScreens final {
    BFPopup popup;
    BFButton button;
    operator BF::BlackFridayViews() { return {popup, button}; }
};

// previousState is GameOver whichever state is raised; a test that needs another one has to raise
// the event itself.
inline void RaiseState(GameState state) {
    GameStateChangedEvent e;
    e.state = state;
    e.previousState = GameState::GameOver;
    EventBus<GameStateChangedEvent>::Raise(e);
}

} // namespace TimedOfferTest
