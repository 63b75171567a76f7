/*
 * Plays a level's finish effects and checks their sounds, positions, timing and the contact fade
 * on the finish line's material. The fixture builds a level root with a line, confetti and
 * fireworks above a physics ground, and hands LevelFinish a player that records calls instead of
 * making sound. Init has to come before Play, since it collects the effects under the root. Play
 * then starts work that runs on over later frames, so the tests step time in hundredths of a
 * second and count the recorded calls after each stretch.
 */
#include "game/world/FinishFX.h"
#include "game/world/LevelFinish.h"
#include "game/world/WorldTestSupport.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Frostmere {
namespace {

// Keeps every call in the order it came, stamped with game time. A call without a place is stored
// with a zero position and distance, so read those two only where positional is true.
struct RecordingPlayer final : IWorldSoundPlayer {
    struct Call {
        std::string clip;
        bool positional;
        Engine::Vector3 position;
        float minDistance;
        double at;
    };
    explicit RecordingPlayer(Engine::Runtime& r) : runtime(&r) {}
    void Play(AudioClipAsset& s) override { calls.push_back({s.Name(), false, {}, 0, Now()}); }
    void PlayAt(AudioClipAsset& s, const Engine::Vector3& p, float min) override {
        calls.push_back({s.Name(), true, p, min, Now()});
    }
    double Now() const { return runtime->GetTime().GameSeconds(); }
    int Count(const std::string& clip) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. An unknown clip name gives 0, so a
        // misspelt name looks like a sound that never played.
        for (const auto& c : calls) n += c.clip == clip;
        return n;
    }
    Engine::Runtime* runtime;
    std::vector<Call> calls;
};

// The name is the only thing filled in, because it is what the recorder stores and the tests count
// by.
SoundAsset Sound(const char* name) {
    AudioClipAsset::Definition definition;
    definition.name = name;
    return std::make_shared<AudioClipAsset>(std::move(definition));
}

class FinishFixture : public ::testing::Test {
protected:
    FinishFixture() {
        Engine::InstallPhysics(_world.runtime);
        auto& ground = _world.scene.CreateObject("Ground");
        // A box 1 m high centred at -0.5 has its top at y = 0, the height where the confetti must
        // land. It reaches from z = 300 to 700 and so lies under all the effects.
        ground.GetTransform().SetPosition({0, -0.5f, 500});
        ground.AddComponent<Engine::BoxCollider>().SetSize({400, 1, 400});
        auto& level = _world.scene.CreateObject("Level");
        _line = &level.CreateChild("FinishLine");
        _line->GetTransform().SetPosition({0, 0, 500});
        _line->AddComponent<Engine::MeshRenderer>(Engine::Primitives::Box({20, 0.1f, 2}), std::make_shared<Engine::Material>());
        for (int i = 0; i < 3; ++i) {
            auto& o = level.CreateChild("Confetti");
            o.GetTransform().SetPosition({-6.0f + 6.0f * static_cast<float>(i), 3, 505});
            // Stopped here so that the later IsPlaying check can only pass if the finish started
            // the system.
            o.AddComponent<Engine::ParticleSystem>().Stop(true);
            auto& fx = o.AddComponent<FinishFX>();
            fx._sound = Sound("pop");
            _confetti.push_back(&fx);
        }
        for (int i = 0; i < 2; ++i) {
            auto& o = level.CreateChild("Firework");
            o.GetTransform().SetPosition({-10.0f + 20.0f * static_cast<float>(i), 20, 520});
            o.AddComponent<Engine::ParticleSystem>().Stop(true);
            auto& fx = o.AddComponent<FinishFirework>();
            fx._sound = Sound("launch");
            fx._explosionSound = Sound("bang");
            fx._explosionDelay = 0.5f;
            _fireworks.push_back(&fx);
        }
        // Outside the root: not one of this level's effects.
        _world.scene.CreateObject("Elsewhere").AddComponent<FinishFX>();
        _player = std::make_shared<RecordingPlayer>(_world.runtime);
        _finish.soundPlayer = _player;
        _finish._finishSound = Sound("finish");
        _finish._finishline = _line;
        _world.Frames(1);
        // The search is limited to this root, which is why the count of confetti is 3 and not 4.
        _finish.Init(level.GetTransform());
    }
    // Looks the material up through LevelFinish, so it may be used only after Init. The first test
    // shows by address that this is the very material the line's renderer draws with.
    Engine::ShaderValues& Values() { return _finish.FinishMaterial()->Values(); }

    Testing::WorldRuntime _world;
    Engine::GameObject* _line = nullptr;
    std::vector<FinishFX*> _confetti;
    std::vector<FinishFirework*> _fireworks;
    std::shared_ptr<RecordingPlayer> _player;
    // Declared after _world and so destroyed before it, while the objects it has collected still
    // exist.
    LevelFinish _finish;
};

TEST_F(FinishFixture, FindsItsEffectsAndTheLinePosition) {
    EXPECT_EQ(_finish.Position(), 500.0f);
    EXPECT_EQ(_finish.GroundConfettis().size(), 3u);
    EXPECT_EQ(_finish.Fireworks().size(), 2u);
    EXPECT_EQ(_finish.FinishMaterial(), &_line->GetComponent<Engine::MeshRenderer>()->GetMaterial());
}

// Walks one finish through its whole course; every check depends on the time that has passed since
// Play. The second Play uses another x, so the contact vector also shows that it changed nothing.
TEST_F(FinishFixture, PlaysOncePerRunFromTheContactPoint) {
    const Engine::Vector3 contact{4, 2, 500};
    _finish.Play(contact);
    _finish.Play({8, 2, 500});
    EXPECT_EQ(_finish.PlayCount(), 1) << "a second crossing in the same run changes nothing";
    EXPECT_EQ(Values().GetVector("_ContactPosition"), Engine::Vector4(4, 2, 500, 0));
    EXPECT_EQ(_player->Count("finish"), 1);
    // The finish sound is the first call recorded and has no place in the world, unlike the
    // effects' sounds.
    EXPECT_FALSE(_player->calls[0].positional);

    // The contact is 4 m from the line's centre at x = 0, and the effects move by the same amount:
    // -6, 0 and 6 become -2, 4 and 10.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(glm::distance(_confetti[i]->Position(), Engine::Vector3(-2.0f + 6.0f * static_cast<float>(i), 0, 505)), 1e-3f)
            << "moved 4 m along x onto the ground";
    // The fireworks shift by 4 m too, from -10 and 10 to -6 and 14, and keep their z. Their height
    // is held only to a range around the authored 20.
    for (int i = 0; i < 2; ++i) {
        const auto p = _fireworks[i]->Position();
        EXPECT_FLOAT_EQ(p.x, -6.0f + 20.0f * static_cast<float>(i));
        EXPECT_GE(p.y, 17.0f);
        EXPECT_LE(p.y, 32.0f);
        EXPECT_EQ(p.z, 520.0f);
    }
    EXPECT_EQ(_player->Count("pop"), 1) << "the first confetti starts in the same frame";
    EXPECT_TRUE(_confetti[0]->GetGameObject().GetComponent<Engine::ParticleSystem>()->IsPlaying());

    // 60 frames make 0.6 s. With 0.5 s from launch to explosion, a single bang means that one
    // firework went up in the first 0.1 s and the other later. The ten frames below then bring the
    // second bang, so that launch came by about 0.2 s.
    _world.Frames(60, 0.01f);
    EXPECT_EQ(_player->Count("pop"), 3);
    EXPECT_EQ(_player->Count("launch"), 2);
    EXPECT_EQ(_player->Count("bang"), 1) << "the first explosion half a second after its launch";
    _world.Frames(10, 0.01f);
    EXPECT_EQ(_player->Count("bang"), 2);
    for (const auto& c : _player->calls) {
        if (c.clip == "pop") {
            EXPECT_EQ(c.minDistance, 25.0f);
        }
        if (c.clip == "bang") {
            EXPECT_EQ(c.minDistance, 50.0f);
        }
    }

    _world.Frames(300, 0.01f);
    EXPECT_FLOAT_EQ(Values().GetFloat("_ContactThreshold"), 20.0f);
    EXPECT_FLOAT_EQ(Values().GetFloat("_ContactSmothenss"), 20.0f);

    // The event only allows another Play. The material values are put back by Restart, a separate
    // call that the next test covers.
    EventBus<RestartEvent>::Raise(RestartEvent());
    EXPECT_FLOAT_EQ(Values().GetFloat("_ContactThreshold"), 20.0f) << "the look stays until the level's restart";
    _finish.Play(contact);
    EXPECT_EQ(_finish.PlayCount(), 2) << "a new run can finish again";
}

// After one second the fade is partway. Restart must stop it as well as reset the values: a fade
// still running would raise the threshold above 0 again during the 100 frames that follow.
TEST_F(FinishFixture, RestartDuringTheFadeStopsItAndResetsTheContact) {
    _finish.Play({0, 0, 500});
    _world.Frames(100, 0.01f);
    const float midway = Values().GetFloat("_ContactThreshold");
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 20.0f);
    _finish.Restart();
    _world.Frames(100, 0.01f);
    EXPECT_EQ(Values().GetVector("_ContactPosition"), Engine::Vector4(0));
    EXPECT_EQ(Values().GetFloat("_ContactThreshold"), 0.0f);
    EXPECT_EQ(Values().GetFloat("_ContactSmothenss"), 1.0f);
}

} // namespace
} // namespace Frostmere
