/*
 * Fakes for the task tests, steered and read through public fields. A test sets an upgrade, a
 * level index or a refusal, and the code under test meets it through the interface it was given.
 * What that code does comes back as counts and lists to check. Delayed callbacks are stored and
 * run just when a test asks for them.
 */
#pragma once
// A fresh store and saves folder, a clock held in UTC, the shell's currencies and fakes for the
// kinds' feeds, the level and the grant road.
#include "game/shell/clocks/DailyResetClock.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/PrefsInt.h"
#include "game/tasks/TaskKinds.h"
#include "game/tasks/TaskModel.h"

#include "game/shell/ShellTestSupport.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace TasksTest {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Quests;

// Every test reads local time as UTC, so golden bytes and 08:00 cycles do not depend on the host.
inline void UseUtcZone() {
    setenv("TZ", "UTC", 1);
    // Makes the C library read TZ again; a zone it took up earlier could otherwise stay in use.
    // Both calls act on the whole process.
    tzset();
}

class FakeFeeds final : public ITaskFeeds {
public:
    PrefsInt* ActiveUpgrade(TaskUpgradeType type) override {
        auto it = upgrades.find(type);
        return it == upgrades.end() ? nullptr : it->second;
    }
    CallbackList<bool>& RewardedVideoCompleted() override { return videos; }
    int PurchasableSkinsCount() const override { return purchasableSkins; }
    void AfterGameSeconds(float seconds, std::function<void()> then) override { delays.push_back({seconds, std::move(then)}); }
    void RunDelays() {
        // The list is moved out first, so a callback that schedules another delay adds to a fresh
        // list and cannot disturb this loop. The recorded seconds are not waited for.
        auto due = std::move(delays);
        delays.clear();
        for (auto& [seconds, then] : due) then();
    }

    std::map<TaskUpgradeType, PrefsInt*> upgrades;
    CallbackList<bool> videos;
    int purchasableSkins = 10;
    std::vector<std::pair<float, std::function<void()>>> delays;
};

// The game's grant: a silent add and an earn transaction.
class FakeGrant final : public ITaskCurrencyGrant {
public:
    void Grant(Currency& currency, std::int32_t amount, const std::string& reason, const std::string& buttonID,
               const std::string& buttonName, const std::string& location, const Engine::RectTransform* = nullptr) override {
        // A zero or negative amount changes nothing, raises no event and is not counted.
        if (amount <= 0) return;
        currency.AddValue(amount, true);
        // Raised after the add, so a listener that reads the balance sees the new one.
        EventBus<CurrencyTransactionEvent>::Raise(
            CurrencyTransactionEvent(&currency, TransactionType::earn, amount, reason, buttonID, buttonName, location, false));
        ++grants;
    }
    int grants = 0;
};

class Chests final : public ITaskChestOpening {
public:
    bool Show(const std::string& chest) override {
        // A refused chest is recorded too: the list holds requests, not successes.
        opened.push_back(chest);
        return !refuse;
    }
    bool refuse = false;
    std::vector<std::string> opened;
};

class Levels final : public ILevelsProgressionTracker {
public:
    int OverallLevelIndex() const override { return index; }
    const LevelInfo& CurrentLevelInfo() const override { return info; }
    CallbackList<int, int>& OnLevelChanged() override { return changed; }
    // Zero-based, so index 2 is level 3. Setting it does not raise the change callback.
    int index = 0;
    LevelInfo info;
    CallbackList<int, int> changed;
};

class UtcClock final : public ITimeProvider {
public:
    DateTime UtcNow() const override { return DeviceClock::UtcNow(); }
};

struct Wallet {
    Currency coins{Currencies::CoinsId, "Coins"};
    Currency gems{Currencies::GemsId, "Gems"};
    Currency diamonds{Currencies::DiamondsId, "Diamonds"};
    Currency tickets{Currencies::TicketsId, "Tickets"};
    // Declared last because it takes the addresses of the currencies above.
    Currencies currencies{{&coins, &gems, &diamonds, &tickets}};
};

inline DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTime::FromParts(y, mo, d, h, mi, s, 0, DateTimeKind::Utc);
}

} // namespace TasksTest
