/*
 * Checks the bridge between a pickup placed in a level and the collectables service: registering
 * the placeholder creates one pickup in the service, and collecting that pickup pays the currency
 * and marks the placeholder as taken. The store is set before the currency and services exist, so
 * the coins end up in the test's temporary folder.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/run/LevelPickupsBridge.h"
#include "game/run/collectables/CollectablesService.h"
#include "game/run/collectables/ICollectable.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/vfx/IPlayerEntity.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
namespace Collectables = Frostmere::Runtime::Features::Collectables;

namespace {
struct StillPlayer final : IPlayerEntity {
    Engine::Vector3 Position() const override { return {0, 0, 0}; }
};
} // namespace

TEST(Collectables, ALevelPlaceholderGetsTheRealPickupAndRecordsItsCollection) {
    TestSupport::TempDir folder;
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder.Path() / "prefs.sqlite"));
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("Level");
    Currency coins("_coins", "Coins");
    StillPlayer player;
    Collectables::CollectablesService service;
    Currencies currencies({&coins});
    LevelPickupsBridge bridge(service, &currencies);
    Engine::GameObject& object = scene.CreateObject("Coin_1");
    object.CreateChild("Visual");
    auto& placeholder = object.AddComponent<Collectable>();
    placeholder.id = SerializableGuid(1, 0, 0, 1);
    placeholder.amount = 2;
    int recorded = 0;
    auto onCollected = placeholder.OnCollected().Add([&recorded](Frostmere::ICollectable&) { ++recorded; });
    bridge.Register(placeholder);
    // Registering the same placeholder twice must not create a second pickup, which would pay its
    // coins twice.
    bridge.Register(placeholder);
    ASSERT_EQ(service.Collectables().size(), 1u);
    Collectables::ICollectable* pickup = *service.Collectables().begin();
    EXPECT_EQ(pickup->ID(), placeholder.id);
    pickup->Collect(player);
    // The amount of 2 tells coins from pickups: a single collection adds two coins but is recorded
    // once.
    EXPECT_EQ(coins.Value(), 2);
    EXPECT_TRUE(placeholder.IsCollected());
    EXPECT_EQ(recorded, 1);
    // Unregistering takes the pickup out of the service even after it was collected.
    bridge.Unregister(placeholder);
    EXPECT_TRUE(service.Collectables().empty());
}
