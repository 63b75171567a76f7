// The hill helper: the stop's continuation on every path, the product choice, and the zones'
// counting of failed runs.
#include "engine/assets/AssetLoader.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/levels/LevelsContent.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/run/RunDefaults.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/HillHelper.h"

#include "../shell/ShellTestSupport.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace StoreTest;

namespace {

// Shows nothing; the test hides it when it wants.
struct FakePopup final : IHillHelperPopup {
    IAPProductData* product = nullptr;
    std::function<void()> onHidden;
    int queued = 0;
    float delay = -1;
    void Setup(IAPProductData& p, std::function<void()> hidden) override {
        product = &p;
        // A continuation still held from an earlier Setup runs before the new one is stored, so
        // replacing the product cannot lose a stop. std::exchange empties the field before the
        // call is made, so a callback that comes back into Setup or Hide finds nothing to run a
        // second time.
        if (onHidden) std::exchange(onHidden, nullptr)();
        onHidden = std::move(hidden);
    }
    void EnqueueAfter(float seconds) override {
        ++queued;
        delay = seconds;
    }
    void Hide() {
        // Runs the held continuation at most once: the field is null by the time the call starts,
        // so a repeated Hide, or a Hide without any Setup, does nothing.
        if (onHidden) std::exchange(onHidden, nullptr)();
    }
};

class HillHelper : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the temporary storage is there
    // before the shop is built and outlasts it.
    ShellTest::TempStorage storage;
    Shop shop;
    FakePopup popup;
    // Returns a controller that is already started. The popup is passed as a raw pointer and may
    // be null, so it has to outlive the controller; the tests here dispose of each controller by
    // hand before that popup goes away.
    std::unique_ptr<HillHelperController> Controller(bool enabled, IHillHelperPopup* p,
                                                     std::vector<std::string> candidates = {"starter_pack"}) {
        auto c = std::make_unique<HillHelperController>(*shop.catalog, std::move(candidates), "hill_helper_pack", enabled, p);
        c->Start();
        return c;
    }
};

} // namespace

TEST_F(HillHelper, EveryStopGoesOnExactlyOnceOnEveryPath) {
    struct Case {
        const char* name;
        bool fired, enabled, withPopup;
        // A zero in callsBeforeHide marks the case where the popup holds the stop. The loop below
        // also uses it to decide whether the queue and its delay are worth checking.
        int callsBeforeHide, callsAfterHide;
    };
    const Case cases[] = {
        {"no zone fired", false, true, true, 1, 1},
        {"offer switched off", true, false, true, 1, 1},
        {"no popup to show", true, true, false, 1, 1},
        {"popup shown, then hidden", true, true, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePopup fake;
        auto controller = Controller(c.enabled, c.withPopup ? &fake : nullptr);
        // Raised after the controller has started and before the stop is proposed. The offer is
        // remembered from here until TryProposeOffer asks for it.
        if (c.fired) EventBus<HillHelperOfferTriggerActivation>::Raise();
        int calls = 0;
        controller->TryProposeOffer([&] { ++calls; });
        EXPECT_EQ(calls, c.callsBeforeHide);
        fake.Hide();
        // The second hide is deliberate: in the shown case the first one takes calls from 0 to 1,
        // and this one must leave it there.
        fake.Hide();
        EXPECT_EQ(calls, c.callsAfterHide);
        if (c.callsBeforeHide == 0) {
            EXPECT_EQ(fake.queued, 1);
            EXPECT_FLOAT_EQ(fake.delay, 1.0f);
            // Once hidden, later stops go on at once until a zone fires again.
            int later = 0;
            // No new trigger has been raised since the hide, so the controller must treat this
            // stop like the case where no zone fired and call back before TryProposeOffer returns.
            controller->TryProposeOffer([&] { ++later; });
            EXPECT_EQ(later, 1);
        }
        controller->Dispose();
    }
}

TEST_F(HillHelper, ASecondStopBeforeThePopupHidesHandsTheFirstOn) {
    auto controller = Controller(true, &popup);
    EventBus<HillHelperOfferTriggerActivation>::Raise();
    int first = 0, second = 0;
    controller->TryProposeOffer([&] { ++first; });
    // Nothing hides the popup between the two stops, so the first count can reach 1 only because
    // the second proposal releases it. Otherwise that run would be stuck with no continuation.
    controller->TryProposeOffer([&] { ++second; });
    EXPECT_EQ(first, 1);
    popup.Hide();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    controller->Dispose();
}

TEST_F(HillHelper, TheOfferIsTheFirstCandidateNotOwnedElseTheDefault) {
    // The product is worked out anew on each GetProductData call, so purchases move it along the
    // list: starter_pack while nothing is owned, no_ads after the first purchase, and
    // hill_helper_pack once both are owned.
    auto controller = Controller(true, &popup, {"starter_pack", "no_ads"});
    EXPECT_EQ(controller->GetProductData()->ID(), "starter_pack");
    shop.Buy("starter_pack");
    EXPECT_EQ(controller->GetProductData()->ID(), "no_ads");
    shop.Buy("no_ads");
    EXPECT_EQ(controller->GetProductData()->ID(), "hill_helper_pack");
    // With no candidates there is nothing to skip, so the default comes at once, although this
    // player already owns the two other products.
    auto none = Controller(true, &popup, {});
    EXPECT_EQ(none->GetProductData()->ID(), "hill_helper_pack");
    controller->Dispose();
    none->Dispose();
}

namespace {

// A level with one zone, driven by raised events and direct trigger calls instead of a moving
// rider. Each Zone has its own runtime, so what two of them with the same id share comes from
// LocalStorage.
struct Zone {
    Engine::Runtime runtime;
    DefaultRunLevel level;
    HillHelperTriggerZone* zone = nullptr;
    int fired = 0;
    // Default member initialisers run before the constructor's body, so the listener is in place
    // before the zone component exists and an early activation would be counted too.
    Engine::Connection heard = EventBus<HillHelperOfferTriggerActivation>::Register(this,
                                                                                    std::function<void()>([this] { ++fired; }));
    explicit Zone(int id, int threshold) {
        // The zone is placed at z 150, between the marks at 100 and 200. The stop at z 250 used
        // further down therefore falls in the stretch after the zone's own.
        level.SetLoaded({{0, 0, 0}, 1000, {100, 200, 300}});
        auto& o = runtime.Scenes().CreateScene("Level").CreateObject("Zone");
        o.GetTransform().SetPosition({0, 0, 150});
        zone = &o.AddComponent<HillHelperTriggerZone>();
        // The id and the threshold are set before Construct and before the first frame, so neither
        // of them runs with the component's default values.
        zone->id = id;
        zone->activationsForOffer = threshold;
        zone->Construct(nullptr, &level);
        runtime.Frame(1.0 / 60);
    }
    void State(GameState s) { EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent{s, GameState::Play, false, false}); }
    // A run that enters the zone and ends there: crashes, stops, or both.
    void FailInside(bool crash, bool stop) {
        // The order matters: the run starts, the rider enters, then the failure comes while the
        // rider is still inside, and the return to the menu closes the run. With crash alone the
        // state goes from Play straight to Menu, with no GameOver between them.
        State(GameState::Play);
        zone->OnPlayerWithinTrigger();
        if (crash) EventBus<PlayerCrushEvent>::Raise();
        if (stop) State(GameState::GameOver);
        State(GameState::Menu);
    }
};

} // namespace

TEST(HillHelperZone, CountsOneActivationPerFailedRunAndFiresOnceAtTheThreshold) {
    ShellTest::TempStorage storage;
    {
        Zone z(7, 3);
        // With a threshold of 3 the runs below count 1 (crash and stop), 2 (stop only) and 3
        // (crash only). The offer fires on the third, and the fourth run finds the zone passed and
        // changes neither number.
        z.FailInside(true, true);
        EXPECT_EQ(z.zone->Activations(), 1) << "a crash and a stop in one run count once";
        z.FailInside(false, true);
        EXPECT_EQ(z.fired, 0);
        z.FailInside(true, false);
        EXPECT_EQ(z.zone->Activations(), 3);
        EXPECT_EQ(z.fired, 1);
        EXPECT_TRUE(z.zone->IsPassed());
        z.FailInside(true, true);
        EXPECT_EQ(z.zone->Activations(), 3);
        EXPECT_EQ(z.fired, 1);
        // A run that only passes through counts nothing.
    }
    // Read after the block has destroyed the zone and its runtime, so these values come from
    // storage. The keys end in the zone's id, which keeps the counts of zones 7 and 8 apart.
    EXPECT_EQ(LocalStorage::GetInt("TriggerZoneActivationsCounterKey_7", 0), 3);
    EXPECT_EQ(LocalStorage::GetInt("TriggerZonePassedKey_7", 0), 1);
    {
        // A fresh runtime with the same id starts from the stored count and passed mark, so a
        // relaunch cannot offer the same zone again.
        Zone again(7, 3);
        EXPECT_TRUE(again.zone->IsPassed());
        EXPECT_EQ(again.zone->Activations(), 3);
    }
    {
        Zone z(8, 3);
        z.State(GameState::Play);
        z.zone->OnPlayerWithinTrigger();
        // The rider is out again when the run stops. Only a failure that finds the rider inside
        // counts, so the activations stay at 0.
        z.zone->OnPlayerOutOfTrigger();
        z.State(GameState::GameOver);
        EXPECT_EQ(z.zone->Activations(), 0) << "left the zone before the stop";
        // A stop in a later mini-mission passes the zone for good.
        z.zone->OnLevelStopped({0, 0, 250});
        EXPECT_TRUE(z.zone->IsPassed());
        // Being passed does not depend on the count: this zone is passed with 0 of 3 activations,
        // and a run failing inside it still adds nothing.
        z.FailInside(true, true);
        EXPECT_EQ(z.zone->Activations(), 0);
    }
}

// The shipped levels place their zones: the generated level scene read with only the store's
// components known (the rest is skipped) still gives a wired zone that feels the rider.
TEST(HillHelperZone, AShippedLevelPlacesAZoneThatFeelsTheRider) {
    ShellTest::TempStorage storage;
    Engine::Runtime runtime;
    auto& physics = Engine::InstallPhysics(runtime);
    // Without gravity the rider keeps its height and travels in a straight line along z into the
    // zone.
    physics.SetGravity({0, 0, 0});
    RegisterHillHelperComponents(runtime.Components());
    runtime.Scenes().AddSceneFolder(Frostmere::Runtime::Features::Levels::GeneratedScenesFolder());
    auto& assets = runtime.AddSystem<Engine::AssetLoader>(runtime, nullptr, Engine::AssetLoaderSettings{});
    Engine::Scene* scene = assets.LoadScene("level_2");
    ASSERT_NE(scene, nullptr);
    runtime.Frame(1.0 / 60);
    auto* zone = scene->FindComponent<HillHelperTriggerZone>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->id, 2);
    ASSERT_NE(zone->trigger.Get(), nullptr);
    ASSERT_NE(zone->meshRenderer.Get(), nullptr);
    EXPECT_FALSE(zone->meshRenderer->ActiveSelf()) << "the marker shows only when asked";

    auto& rider = scene->CreateObject("Rider");
    rider.SetLayer(2);
    // The rider starts 40 units before the zone's centre and is given 20 units a second, so it
    // needs two seconds to reach the centre. That is the 120 frames the loop allows; entering the
    // trigger's near side ends the loop sooner.
    rider.GetTransform().SetPosition(zone->GetGameObject().GetTransform().Position() + Engine::Vector3(0, 0, -40));
    rider.AddComponent<Engine::SphereCollider>().SetRadius(0.5f);
    auto& body = rider.AddComponent<Engine::Rigidbody>();
    // The body stands still for a frame before it gets its velocity. Keeping it awake means that
    // it cannot be put to rest before it moves.
    body.SetSleepingAllowed(false);
    runtime.Frame(1.0 / 60);
    body.SetVelocity({0, 0, 20});
    for (int i = 0; i < 120 && !zone->IsPlayerInside(); ++i) runtime.Frame(1.0 / 60);
    EXPECT_TRUE(zone->IsPlayerInside());
}
