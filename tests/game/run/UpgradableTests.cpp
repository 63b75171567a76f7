// Upgradable looks: clamping, the first level shown at once, a rise announced and shown only when
// applied (with its effects), a fall shown at once; the slingshot's rope between its poles; and
// the rockets thrown off and put back.
#include "game/run/SlingshotLook.h"
#include "game/run/player/booster/RocketBoosterUpgradable.h"
#include "game/shell/events/EventBus.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/shell/events/UpgradeEvents.h"
#include "game/run/RunInterfaces.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

using namespace Frostmere;

namespace {

struct Sounds final : IRunFeedback {
    std::vector<std::string> played;
    void PlaySound(const std::string& id) override { played.push_back(id); }
    void ShowRatingPrompt() override {}
};

// An `Upgradable` with a chosen number of levels, each a child object carrying an `UpgradeInfo`.
// The look shows a level by activating its object, which is what `Shown` and `ShownCount` read.
struct Stage {
    Engine::Runtime runtime;
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("looks");
    Sounds sounds;
    Engine::GameObject& root = scene.CreateObject("Look");
    Upgradable<UpgradeInfo>* look = nullptr;

    // The smallest concrete `Upgradable`: it adds only the type name, so the tests exercise the
    // base's own behaviour.
    class Look final : public Upgradable<UpgradeInfo> {
    public:
        const char* TypeName() const override { return "Look"; }
    };

    explicit Stage(int levels) {
        Engine::GameObject& holder = root.CreateChild("Levels");
        for (int i = 0; i < levels; ++i) holder.CreateChild("Level" + std::to_string(i)).AddComponent<UpgradeInfo>();
        auto& l = root.CreateChild("Component").AddComponent<Look>();
        l.upgradesHolder = Engine::Ref<Engine::GameObject>(&holder);
        // Distinct names let the tests tell the announcement's sound from the one played when the
        // level is applied.
        l.levelUpBeginSound = "begin";
        l.levelUpSound = "done";
        l.SetFeedback(&sounds, nullptr);
        look = &l;
    }
    bool Shown(int level) { return look->At(level)->GetGameObject().ActiveSelf(); }
    // Checked next to `Shown` to catch a previous level left visible beside the new one.
    int ShownCount() {
        int n = 0;
        for (auto* info : look->Upgrades()) n += info->GetGameObject().ActiveSelf() ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(Upgradable, ClampsAndShowsTheFirstLevelAtOnceWithoutEffects) {
    Stage stage(3);
    // The highest index, not the count: three levels are numbered 0 to 2, so 5 is cut to 2 and -3
    // to 0.
    EXPECT_EQ(stage.look->AvailableVisualLevels(), 2);
    stage.look->SetLevel(5);
    EXPECT_EQ(stage.look->Level(), 2);
    EXPECT_TRUE(stage.Shown(2));
    EXPECT_EQ(stage.ShownCount(), 1);
    EXPECT_TRUE(stage.sounds.played.empty());
    stage.look->SetLevel(-3);
    EXPECT_EQ(stage.look->Level(), 0);
    EXPECT_EQ(stage.ShownCount(), 1);
}

TEST(Upgradable, ARiseIsAnnouncedAndShownWithItsEffectsOnlyWhenApplied) {
    Stage stage(3);
    int announced = 0;
    auto counting = stage.look->OnLevelUped.Add([&](UpgradeInfo&) { ++announced; });
    stage.look->SetLevel(1);
    EXPECT_EQ(announced, 0) << "the first level is no level-up";
    stage.look->SetLevel(2);
    // Between announcement and application the two states differ: `Level` already says 2 while the
    // object of level 1 is still the one shown.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(stage.sounds.played, std::vector<std::string>{"begin"});
    EXPECT_EQ(stage.look->Level(), 2);
    EXPECT_TRUE(stage.Shown(1));
    EXPECT_FALSE(stage.Shown(2));

    // This is the call that applies a rise: it hides the previous level, shows the new one, plays
    // the second sound and starts the punch.
    stage.look->CurrentInfo()->SetActive(true, true);
    EXPECT_FALSE(stage.Shown(1)) << "the previous level hides";
    EXPECT_TRUE(stage.Shown(2));
    EXPECT_EQ(stage.sounds.played, (std::vector<std::string>{"begin", "done"}));
    for (int i = 0; i < 3; ++i) stage.runtime.Frame(0.05);
    EXPECT_NE(stage.root.GetTransform().LocalScale().x, 1.0f) << "the look's punch";
    // 0.65 s after the level was applied the punch is over and the scale is exactly 1 again, so
    // repeated rises don't add up.
    for (int i = 0; i < 10; ++i) stage.runtime.Frame(0.05);
    EXPECT_FLOAT_EQ(stage.root.GetTransform().LocalScale().x, 1.0f);

    stage.look->SetLevel(0);
    EXPECT_TRUE(stage.Shown(0));
    EXPECT_EQ(stage.ShownCount(), 1) << "a fall shows at once";
    // Still the two sounds of the rise: a fall plays none.
    EXPECT_EQ(stage.sounds.played.size(), 2u);
}

TEST(Upgradable, SilentLevelsShowAtOnceAndAnnounceNothing) {
    Stage stage(4);
    int announced = 0;
    auto counting = stage.look->OnLevelUped.Add([&](UpgradeInfo&) { ++announced; });
    stage.look->SetLevelSilently(1);
    // From 1 to 3 would be announced by `SetLevel`; the silent call shows it at once, with no
    // event and no sound.
    stage.look->SetLevelSilently(3);
    EXPECT_TRUE(stage.Shown(3));
    EXPECT_EQ(stage.ShownCount(), 1);
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(stage.sounds.played.empty());
}

TEST(SlingshotRope, HangsBetweenThePoleTopsAndFollowsThePull) {
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("rope");
    Engine::GameObject& left = scene.CreateObject("Left");
    left.GetTransform().SetPosition({-1, 2, 0});
    Engine::GameObject& right = scene.CreateObject("Right");
    right.GetTransform().SetPosition({1, 2, 0});
    auto& rope = scene.CreateObject("Rope").AddComponent<SlingshotRope>();
    Engine::Vector3 force(0);
    // Captured by reference, so assigning `force` below changes the pull the rope reads in its
    // next frames.
    rope.externalForce = [&] { return force; };
    rope.midPointWeight = [] { return 3.0f; };
    rope.damping = [] { return 30.0f; };
    rope.SetEnds(&left, &right);
    runtime.Frame(0.02);
    EXPECT_NEAR(rope.MidPoint().x, 0, 1e-4);
    EXPECT_LT(rope.MidPoint().y, 2.0f) << "it sags with its weight";
    EXPECT_GT(rope.MidPoint().y, 1.9f);

    // After 2 s the middle rests 1.5 behind the poles, which is 80 of force for each unit of
    // offset.
    force = {0, 0, -120}; // a full pull backwards
    for (int i = 0; i < 100; ++i) runtime.Frame(0.02);
    EXPECT_NEAR(rope.MidPoint().z, -1.5f, 0.05f);
    force = {0, 0, 0};
    // Given 4 s, twice the time of the pull, to settle within a centimetre of the line between the
    // poles.
    for (int i = 0; i < 200; ++i) runtime.Frame(0.02);
    EXPECT_NEAR(rope.MidPoint().z, 0, 0.01f) << "back at rest after the release";
}

namespace {

// The run's rocket look on a rider standing still, in a world with gravity.
struct Rockets {
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("rockets");
    Engine::GameObject& rider = scene.CreateObject("Rider");
    RocketBoosterUpgradable& look = BuildRocketBooster(rider, 12);
    std::vector<Upgrades::UpgradeLevelUpEvent> raised;
    // Declared after `raised`, so the subscription ends before the vector it fills is destroyed.
    Engine::Connection heard = EventBus<Upgrades::UpgradeLevelUpEvent>::Register(
        this, [this](const Upgrades::UpgradeLevelUpEvent& e) { raised.push_back(e); });
    // Returns the index of the one active level, -1 if none is active and -2 if several are.
    // Comparing it with an index therefore also proves that no other level is visible.
    int ShownLevel() {
        int shown = -1;
        for (std::size_t i = 0; i < look.Upgrades().size(); ++i)
            if (look.Upgrades()[i]->GetGameObject().ActiveSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
};

} // namespace

TEST(RocketBoosterLook, ARiseAsksForTheShowcaseWithoutAHandleAndSilentLevelsOnlySwapTheRockets) {
    Rockets r;
    r.look.SetLevel(1);
    EXPECT_EQ(r.ShownLevel(), 1);
    EXPECT_TRUE(r.raised.empty()) << "the first level is no level-up";
    r.look.SetLevel(2);
    // The rise only raises the event; the rockets stay those of level 1 until `SetActive` is
    // called on the current upgrade, as the showcase would do.
    ASSERT_EQ(r.raised.size(), 1u);
    EXPECT_EQ(r.raised[0].upgradeInfo.type, UpgradeType::Booster);
    EXPECT_EQ(r.raised[0].upgradeInfo.visualLevel, 2);
    EXPECT_EQ(r.raised[0].handle, nullptr);
    EXPECT_EQ(r.look.CurrentUpgrade(), r.look.At(2));
    EXPECT_EQ(r.ShownLevel(), 1) << "shown only when the showcase applies it";
    r.look.CurrentUpgrade()->SetActive(true, true);
    EXPECT_EQ(r.ShownLevel(), 2);

    // A pickup's boost shows its own rockets and the upgrade's come back after it.
    r.look.SetVisualLevelSilently(9);
    // 9 lies past the last look and is cut to 3. The silent call also moves `CurrentUpgrade`, so
    // code that throws the rockets acts on the ones that are visible.
    EXPECT_EQ(r.ShownLevel(), 3);
    EXPECT_EQ(r.look.CurrentUpgrade(), r.look.At(3));
    r.look.SetVisualLevelSilently(2);
    EXPECT_EQ(r.ShownLevel(), 2);
    // Neither silent change raised an event, not even the step from 2 up to 3.
    EXPECT_EQ(r.raised.size(), 1u);
}

TEST(RocketBoosterLook, ThrownRocketsFlyWithThreeQuartersOfTheVelocityAndComeBackInPlace) {
    Rockets r;
    r.look.SetLevelSilently(2);
    RocketBoosterUpgradeInfo& level = *r.look.CurrentUpgrade();
    // Stops the test here if the count is wrong, since the checks below index the rockets.
    ASSERT_EQ(level.rockets.size(), 4u);
    // Local positions, because the rider is moved before the throw and the rockets must return to
    // their places on the level, not in the world.
    std::vector<Engine::Vector3> seats;
    for (auto& rocket : level.rockets) seats.push_back(rocket->GetTransform().LocalPosition());
    level.SetParticlesActive(true);
    EXPECT_TRUE(level.particleSystems[0]->IsPlaying());

    r.rider.GetTransform().SetPosition({0, 5, 0});
    // Three quarters of 20 is the 15 expected along z below.
    level.DetachRockets({0, 0, 20});
    r.runtime.Frame(0.02);
    for (auto& rocket : level.rockets) {
        // Cut loose from the level and no longer kinematic, so physics moves them and the rider no
        // longer carries them.
        EXPECT_EQ(rocket->GetGameObject().Parent(), nullptr);
        EXPECT_FALSE(rocket->IsKinematic());
        EXPECT_NEAR(rocket->Velocity().z, 15, 0.05f);
        // The hop of 1 along the level's up, less a step of gravity.
        EXPECT_GT(rocket->Velocity().y, 0.5f);
        EXPECT_LT(rocket->Velocity().y, 1.0f);
    }
    level.SetParticlesActive(false);
    EXPECT_FALSE(level.particleSystems[0]->IsPlaying());
    for (int i = 0; i < 30; ++i) r.runtime.Frame(0.02);
    EXPECT_LT(level.rockets[0]->GetTransform().Position().y, 5) << "they fall";

    // The level throws its rockets but the look puts them back: under their level again,
    // kinematic, and exactly at their recorded seats.
    r.look.ResetRockets();
    for (std::size_t i = 0; i < level.rockets.size(); ++i) {
        Engine::Rigidbody& rocket = *level.rockets[i];
        EXPECT_EQ(rocket.GetGameObject().Parent(), &level.GetGameObject());
        EXPECT_TRUE(rocket.IsKinematic());
        EXPECT_EQ(rocket.GetTransform().LocalPosition(), seats[i]);
    }
    // A rocket that is gone is passed over.
    r.runtime.DestroyImmediate(level.rockets[0]->GetGameObject());
    level.DetachRockets({0, 0, 1});
    r.look.ResetRockets();
    EXPECT_EQ(level.rockets[1]->GetGameObject().Parent(), &level.GetGameObject());
}
