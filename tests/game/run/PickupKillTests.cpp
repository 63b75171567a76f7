// A coin picked up is banked and marked taken in one step: a game killed at any moment of a run
// holds exactly as many coins as the pickups it remembers taking.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/levels/Collectables.h"
#include "game/run/LevelPickupsBridge.h"
#include "game/run/collectables/CollectablesService.h"
#include "game/run/collectables/ICollectable.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/vfx/IPlayerEntity.h"
#include "tests/TestSupport.h"
#include "tests/game/economy/KillRound.h"

#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

using namespace Frostmere;
namespace Collectables = Frostmere::Runtime::Features::Collectables;

namespace {

struct StillPlayer final : IPlayerEntity {
    Engine::Vector3 Position() const override { return {0, 0, 0}; }
};

// Fixed, so that each collecting process and the checking test read the same saved level.
const SerializableGuid Level(7, 7, 7, 7);

void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.sqlite"));
}

// Picks up coin after coin as a level does: the pickup banks its coin, the level records its id.
[[noreturn]] void Collector(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("Level");
    Currency coins("_coins", "Coins");
    Currencies currencies({&coins});
    Collectables::CollectablesService service;
    LevelPickupsBridge bridge(service, &currencies);
    LevelCollectablesPersistenceService persistence;
    LevelCollectablesState state = persistence.LoadState(Level);
    StillPlayer player;
    const char ready = 'r';
    // Sent once the setup is done, ahead of the step numbers. _exit ends the process at once,
    // without running destructors or exit handlers.
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    // Goes on from the pickups already saved: with 7 ids stored the next coin is number 8, so a
    // later round does not reuse an id.
    for (std::int64_t n = static_cast<std::int64_t>(state.collectedIds.size()) + 1;; ++n) {
        Engine::GameObject& object = scene.CreateObject("Coin");
        auto& placeholder = object.AddComponent<Collectable>();
        placeholder.id = SerializableGuid(1, 2, 3, static_cast<std::uint32_t>(n));
        // Runs as part of the collection, so the taken id is saved before Collect returns to the
        // loop.
        auto saving = placeholder.OnCollected().Add([&](Frostmere::ICollectable& taken) {
            state.Add(taken.ID());
            persistence.SaveState(Level, state);
        });
        bridge.Register(placeholder);
        for (auto* pickup : service.Collectables())
            if (!pickup->IsCollected()) pickup->Collect(player);
        // Leaves the service empty again, so each step deals with a single pickup.
        bridge.Unregister(placeholder);
        // A step is acknowledged only after its coin was collected and its id saved. What the test
        // has been told of must therefore be found in the store.
        if (write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
    }
}

TEST(PickupKill, CoinsAndTakenPickupsAlwaysAgree) {
    TestSupport::TempDir folder;
    std::mt19937 random(20261227);
    int rounds = 0, killed = 0;
    // The folder is shared by all rounds, so each one continues from whatever the last kill left
    // behind.
    for (; rounds < 300; ++rounds) {
        const auto round = EconomyTest::KillRound(random, 6, 3000, [&](int ackFd) { Collector(folder.Path(), ackFd); });
        killed += round.killed;
        OpenStore(folder.Path());
        Currency coins("_coins", "Coins");
        const auto taken = LevelCollectablesPersistenceService().LoadState(Level).collectedIds.size();
        // The placeholders keep their default amount, and the comparison counts on that being one
        // coin each.
        ASSERT_EQ(coins.Value(), static_cast<int>(taken)) << "round " << rounds;
        // More may be stored than was acknowledged, because the kill can fall between saving and
        // writing the number; less may not.
        ASSERT_GE(static_cast<std::int64_t>(taken), round.lastStep) << "an acknowledged pickup was lost";
    }
    // A round that ends without a kill tests little, so more than half of them must really have
    // been killed.
    EXPECT_GT(killed, rounds / 2);
}

} // namespace
