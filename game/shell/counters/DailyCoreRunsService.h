/*
 * Declares the daily run statistics in three parts: a storage interface that handles only text, a
 * provider interface for readers of the average, and the service that joins them. The service owns
 * the text format, so another storage needs no knowledge of it.
 */
#pragma once
// Runs per UTC day over the last week, in "daily_core_runs" as "yyyy-MM-dd:count;...".
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/counters/CoreRunCounter.h"

#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"

#include <string>
#include <utility>
#include <vector>

namespace Frostmere {

class IDailyCoreRunsStorage {
public:
    virtual ~IDailyCoreRunsStorage() = default;
    virtual std::string Load() = 0;
    virtual void Save(const std::string& serializedRuns) = 0;
};

class IDailyCoreRunsProvider {
public:
    virtual ~IDailyCoreRunsProvider() = default;
    virtual float AverageRunsPerActiveDay() const = 0;
};

class DailyCoreRunsLocalStorage : public IDailyCoreRunsStorage {
public:
    static constexpr const char* Key = "daily_core_runs";
    std::string Load() override;
    void Save(const std::string& serializedRuns) override;
};

class DailyCoreRunsService : public IDailyCoreRunsProvider, public Engine::IStartable, public Engine::IDisposable {
public:
    static constexpr const char* DAY_FORMAT = "yyyy-MM-dd";
    static constexpr char VALUE_SEPARATOR = ':';
    static constexpr char ENTRY_SEPARATOR = ';';
    // Counts days with runs, not calendar days, so after a break the window reaches back further
    // than a week.
    static constexpr int WINDOW_DAYS = 7;
    using Entries = std::vector<std::pair<DateTime, int>>;

    // The three references are kept, not owned, and must outlive the service.
    DailyCoreRunsService(ICoreRunCounter& runs, const ITimeProvider& time, IDailyCoreRunsStorage& storage);
    ~DailyCoreRunsService() override;
    // The subscription's callback holds this object's address, so a copy would not be the one
    // notified.
    DailyCoreRunsService(const DailyCoreRunsService&) = delete;
    DailyCoreRunsService& operator=(const DailyCoreRunsService&) = delete;

    void Start() override;
    void Dispose() override;
    float AverageRunsPerActiveDay() const override;
    // Includes today, which the average leaves out.
    const Entries& Days() const { return _days; }

    // Malformed entries are skipped; a later entry for the same day replaces an earlier one.
    static Entries Parse(const std::string& text);
    static std::string Serialize(const Entries& days);

private:
    void OnRunRegistered();
    std::vector<std::pair<DateTime, int>> RecentCompletedDays(DateTime today) const;
    DateTime Today() const;

    ICoreRunCounter& _runs;
    const ITimeProvider& _time;
    IDailyCoreRunsStorage& _storage;
    // Holds at most one entry per day, in no promised order.
    Entries _days;
    // Declared last, so it is destroyed before the data its callback uses.
    Engine::Connection _subscription;
};

} // namespace Frostmere
