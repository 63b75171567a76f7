/*
 * Checks that pickups pay out once, remember being taken across restarts, and are found and heard
 * correctly. The Game helper acts as one launch: it points the shared LocalStorage at a database
 * in a given folder, so building a second Game on the same folder plays a restart. Its Track
 * method restores pickups from a saved record first and then saves the record after each new
 * collection. Other tests use the record classes, the radius query and the pitch service directly.
 */
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/storage/KeyValueStore.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/collectables/CollectablesService.h"
#include "game/run/collectables/CurrencyCollectable.h"
#include "game/run/collectables/CurrencyCollectableComboService.h"
#include "game/run/collectables/GiftCurrencyCollectable.h"
#include "game/run/collectables/IEventRunKeyProvider.h"
#include "game/run/collectables/LevelCollectablesPersistenceService.h"
#include "game/shell/audio/AudioClipAsset.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/vfx/IPlayerEntity.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Collectables;
using TestSupport::TempDir;

namespace {

struct StillPlayer final : IPlayerEntity {
    Engine::Vector3 position{0, 0, 0};
    Engine::Vector3 Position() const override { return position; }
};

// The key is a plain mutable field, so a test can move to another event run between launches.
struct RunKey final : IEventRunKeyProvider {
    std::string key = "event_run_1";
    const std::string& CurrentEventRunKey() const override { return key; }
};

const SerializableGuid LevelA(0xA, 1, 1, 1), LevelB(0xB, 1, 1, 1);
// Fixed ids let a coin rebuilt after a restart match the id stored in the earlier launch's record.
const SerializableGuid CoinOne(1, 0, 0, 1), CoinTwo(1, 0, 0, 2);

// One launch of the game: saved values on disk, a scene, the coins balance.
class Game {
public:
    explicit Game(const std::filesystem::path& folder)
        : store(std::make_shared<Engine::KeyValueStore>(folder / "prefs.sqlite")), coins("_coins", "Coins") {
        // LocalStorage is static, so each new Game redirects it for the whole process. Persistence
        // services take no store of their own and follow whichever Game was built last.
        LocalStorage::SetStore(store);
        runtime = std::make_unique<Engine::Runtime>();
        scene = &runtime->Scenes().CreateScene("Level");
    }
    // The scene and its pickups go first, while the connections, the state and the currency they
    // refer to are still alive. Default member order would drop the connections and the state
    // before them.
    ~Game() { runtime.reset(); }

    template <typename T = CurrencyCollectable>
    T& AddCoin(const SerializableGuid& id, Engine::Vector3 position = {0, 0, 0}) {
        Engine::GameObject& object = scene->CreateObject("Coin");
        object.GetTransform().SetPosition(position);
        auto& coin = object.AddComponent<T>();
        // Identity and currency are set before Construct. The null argument means there is no
        // event run to ask about, which suits plain coins.
        coin.SetID(id);
        coin.SetCurrency(&coins);
        coin.Construct(nullptr);
        return coin;
    }

    // What the level's pickup service does: restore, remember and save each collection.
    template <typename Persistence, typename Key>
    void Track(Persistence& persistence, const Key& key, const std::vector<ICollectable*>& pickups) {
        state = persistence.LoadState(key);
        for (ICollectable* pickup : pickups) {
            // Restoring comes before subscribing, so bringing back a taken pickup cannot be
            // recorded as a new collection.
            pickup->RestoreState(state.IsCollected(pickup->ID()));
            // The key is copied into the callback but persistence is held by reference, so the
            // service has to outlive any later collection.
            tracked.push_back(pickup->OnCollected().Add([this, &persistence, key](ICollectable& c) {
                state.Add(c.ID());
                // The whole record is written after each pickup, so progress is on disk without a
                // separate save at the end of the run.
                persistence.SaveState(key, state);
            }));
        }
    }

    std::shared_ptr<Engine::KeyValueStore> store;
    Currency coins;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::Scene* scene = nullptr;
    LevelCollectablesState state;
    // Holds the subscriptions made in Track; without the stored connections the save callbacks
    // would not stay registered.
    std::vector<Engine::Connection> tracked;
    StillPlayer player;
};

// Counts both events a coin can raise and keeps the last transaction, so a test can tell a single
// credit from a repeated one.
struct Heard {
    int transactions = 0, collected = 0;
    CurrencyTransactionEvent last;
    Heard() {
        heard.push_back(EventBus<CurrencyTransactionEvent>::Register(this, &Heard::OnTransaction));
        heard.push_back(EventBus<CurrencyCollectableCollectedEvent>::Register(this, &Heard::OnCollected));
    }
    void OnTransaction(const CurrencyTransactionEvent& e) {
        ++transactions;
        last = e;
    }
    void OnCollected(const CurrencyCollectableCollectedEvent&) { ++collected; }
    // Declared last and therefore destroyed first, ending the subscriptions before the counters
    // they write to.
    std::vector<Engine::Connection> heard;
};

} // namespace

TEST(Collectables, APickupCollectedTwiceCreditsOnceAndStaysCollectedAfterARestart) {
    TempDir folder;
    {
        Game game(folder.Path());
        auto& one = game.AddCoin(CoinOne);
        auto& two = game.AddCoin(CoinTwo);
        // Explains the balance of 3 below: one coin worth three, not three coins.
        one._amount = 3;
        LevelCollectablesPersistenceService persistence;
        game.Track(persistence, LevelA, {&one, &two});
        Heard heard;
        one.Collect(game.player, false);
        // The changed flag makes no difference. A pickup already taken refuses the call, with no
        // credit and no event.
        one.Collect(game.player, true); // the magnet reaching it again
        EXPECT_EQ(game.coins.Value(), 3);
        EXPECT_EQ(heard.transactions, 1);
        EXPECT_EQ(heard.collected, 1);
        EXPECT_EQ(heard.last.transactionReason, "coins_pickup");
        EXPECT_EQ(heard.last.buttonID, "Game Over Reward");
        EXPECT_EQ(heard.last.location, "level");
        EXPECT_TRUE(heard.last.isBatched);
    }
    {
        // The first Game closed at the end of its block, so what is seen here comes from the
        // stored file alone.
        Game game(folder.Path()); // the game started again
        auto& one = game.AddCoin(CoinOne);
        auto& two = game.AddCoin(CoinTwo);
        LevelCollectablesPersistenceService persistence;
        game.Track(persistence, LevelA, {&one, &two});
        EXPECT_TRUE(one.IsCollected());
        // A restored pickup is also hidden, not just marked as taken.
        EXPECT_FALSE(one.IsActive());
        EXPECT_FALSE(two.IsCollected());
        EXPECT_EQ(game.coins.Value(), 3);
        // Restoring blocks payment as firmly as a collection in this session does: the balance
        // stays at the 3 loaded from disk.
        one.Collect(game.player);
        EXPECT_EQ(game.coins.Value(), 3);
    }
}

TEST(Collectables, LevelAndEventRecordsAreKeptApart) {
    TempDir folder;
    Game game(folder.Path());
    LevelCollectablesPersistenceService levels;
    EventCollectablesPersistenceService events;
    levels.SaveState(LevelA, LevelCollectablesState({CoinOne}));
    events.SaveState("event_run_1", LevelCollectablesState({CoinTwo}));

    EXPECT_EQ(levels.LoadState(LevelA).CollectedIds(), std::vector<SerializableGuid>{CoinOne});
    EXPECT_EQ(events.LoadState("event_run_1").CollectedIds(), std::vector<SerializableGuid>{CoinTwo});
    // Another event run starts empty and replaces the event record only.
    EXPECT_TRUE(events.LoadState("event_run_2").CollectedIds().empty());
    // Nothing was saved for the second run. Loading with a different run key was enough to erase
    // the old record.
    EXPECT_FALSE(LocalStorage::HasKey("EVT_PICKUPS"));
    EXPECT_TRUE(levels.LoadState(LevelA).IsCollected(CoinOne));
    // Another level's load deletes level A's record; A starts empty afterwards.
    EXPECT_TRUE(levels.LoadState(LevelB).CollectedIds().empty());
    // Going back to level A does not bring its record back: the record belongs to one level at a
    // time, and loading B removed it.
    EXPECT_TRUE(levels.LoadState(LevelA).CollectedIds().empty());
}

TEST(Collectables, StoredRecordsThatDoNotReadCountAsNothingCollected) {
    TempDir folder;
    Game game(folder.Path());
    LevelCollectablesPersistenceService levels;
    // Four ways to fail: text that is not JSON, an array where an object belongs, an id list that
    // is a number, and a bare string.
    const char* broken[] = {"{not json", "[1,2]", "{\"_collectedIds\":7}", "\"text\""};
    for (const char* text : broken) {
        Engine::LogCapture log;
        LocalStorage::SetString("LVL_PICKUPS", text);
        // The stored level id has to match. Otherwise the record would be dropped for belonging to
        // another level and its broken text would not be put to the test.
        LocalStorage::SetString("LVL_PICKUPS_ID", LevelA.ToString());
        EXPECT_TRUE(levels.LoadState(LevelA).CollectedIds().empty()) << text;
    }
    Engine::LogCapture log;
    LocalStorage::SetString("EVT_PICKUPS", "{broken");
    LocalStorage::SetString("EVT_PICKUPS_RUN", "run");
    EventCollectablesPersistenceService events;
    EXPECT_TRUE(events.LoadState("run").CollectedIds().empty());
    EXPECT_TRUE(log.Contains("do not read"));
    // A null record is simply empty; elements that are GUID text read too; others are the empty id.
    EXPECT_TRUE(LevelCollectablesState::FromJson("null").has_value());
    auto mixed = LevelCollectablesState::FromJson("{\"_collectedIds\":[\"" + CoinOne.ToBase64() + "\",\"" + CoinTwo.ToString() +
                                                  "\",\"junk\"]}");
    ASSERT_TRUE(mixed.has_value());
    // The unreadable element keeps its place as an empty id instead of being dropped, so one bad
    // entry does not cost the good ones around it.
    EXPECT_EQ(mixed->CollectedIds(), (std::vector<SerializableGuid>{CoinOne, CoinTwo, SerializableGuid()}));
    // Writing keeps the order of collection, here two before one, and uses the base64 form even
    // though reading accepts both.
    EXPECT_EQ(LevelCollectablesState({CoinTwo, CoinOne}).ToJson(),
              "{\"_collectedIds\":[\"" + CoinTwo.ToBase64() + "\",\"" + CoinOne.ToBase64() + "\"]}");
}

TEST(Collectables, TheRadiusQuerySkipsTakenAndHiddenPickups) {
    TempDir folder;
    Game game(folder.Path());
    CollectablesService service;
    auto& edge = game.AddCoin(SerializableGuid(1, 1, 1, 1), {0, 0, 2.4f}); // radius 0.4 + 2 exactly
    auto& beyond = game.AddCoin(SerializableGuid(1, 1, 1, 2), {0, 0, 2.5f});
    auto& taken = game.AddCoin(SerializableGuid(1, 1, 1, 3), {0, 0, 1});
    auto& hidden = game.AddCoin(SerializableGuid(1, 1, 1, 4), {0, 1, 0});
    // The taken and hidden coins lie one unit away, well within reach, so their state alone can
    // keep them out of the result.
    for (ICollectable* c : std::vector<ICollectable*>{&edge, &beyond, &taken, &hidden}) {
        service.Register(*c);
        service.Register(*c); // kept once
    }
    EXPECT_EQ(service.Collectables().size(), 4u);
    taken.SetCollected(true);
    hidden.GetGameObject().SetActive(false);
    EXPECT_EQ(service.GetInRadius({0, 0, 0}, 2.0f), std::vector<ICollectable*>{&edge});
    // A caller can leave out pickups it is already handling; ignoring the sole match empties the
    // result.
    std::vector<ICollectable*> ignore{&edge};
    EXPECT_TRUE(service.GetInRadius({0, 0, 0}, 2.0f, &ignore).empty());
}

TEST(Collectables, QuickPickupsRaiseThePitchPerCurrencyAndWay) {
    // The service reads this variable through its clock callback, so the test moves time by
    // changing it.
    double now = 100;
    std::vector<float> pitches;
    CurrencyCollectableComboService combo([&now] { return now; },
                                          [&pitches](AudioClipAsset*, float pitch) { pitches.push_back(pitch); });
    AudioClipAsset sound;
    CollectableAudioSettings settings;
    settings._audioAsset = &sound;
    settings._pitchCollectedWindow = 0.25f;
    settings._basePitch = 1.0f;
    settings._pitchPerCollected = 0.05f;
    Currency coins("_coins", "Coins");
    // Pickups 0.1 s apart stay inside the 0.25 s window. The second still plays at the base pitch
    // and the rise starts with the third, so the fifth reaches 1 + 3 * 0.05 = 1.15.
    for (int i = 0; i < 5; ++i, now += 0.1) combo.Play({&coins, 1, false, &settings});
    combo.Play({&coins, 1, true, &settings}); // the magnet's chain is its own
    // The last ordinary pickup was at 100.4 and the next comes at 101.5. That gap of 1.1 s exceeds
    // the window, so the chain starts over at 1.0.
    now += 1.0;
    combo.Play({&coins, 1, false, &settings});
    const std::vector<float> expected{1.0f, 1.0f, 1.05f, 1.10f, 1.15f, 1.0f, 1.0f};
    ASSERT_EQ(pitches.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(pitches[i], expected[i], 1e-5f) << i;
}

TEST(Collectables, AnEventGiftStaysTakenForItsEventRun) {
    TempDir folder;
    RunKey runKey;
    int gifts = 0;
    // Registered outside the blocks and kept in a variable, so listening does not depend on the
    // lifetime of any one Game.
    auto heardGifts = EventBus<GiftCollectableCollectedEvent>::Register(
        &gifts, [&gifts](const GiftCollectableCollectedEvent&) { ++gifts; });
    {
        Game game(folder.Path());
        auto& gift = game.AddCoin<GiftCurrencyCollectable>(CoinOne);
        gift._giftType = GiftCollectableType::Event;
        // AddCoin already constructed the gift without a provider. Constructing it again, after
        // its type is set, gives it the key of the current event run.
        gift.Construct(&runKey);
        gift.Collect(game.player);
        EXPECT_EQ(gifts, 1);
        EXPECT_EQ(LocalStorage::GetString(gift.EventPersistenceKey(), ""), "1");
    }
    for (const char* key : {"event_run_1", "event_run_2"}) {
        runKey.key = key;
        // No record is tracked here: the gift itself looks up the value it stored under its own
        // key.
        Game game(folder.Path());
        auto& gift = game.AddCoin<GiftCurrencyCollectable>(CoinOne);
        gift._giftType = GiftCollectableType::Event;
        gift.Construct(&runKey);
        game.runtime->Frame(0.02); // before its first frame it looks up its key
        // In the run where it was taken the gift comes back as collected. Under the other run's
        // key nothing is stored, so it can be taken again.
        EXPECT_EQ(gift.IsCollected(), runKey.key == "event_run_1") << key;
    }
}
