#pragma once
// The one facade through which features keep small values on the device: one flat key space,
// values of a few kinds, every write committed at once. The backing store is set at start-up
// (the data folder's database) and replaced by tests.
#include "engine/core/Math.h"
#include "engine/storage/KeyValueStore.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Frostmere {

class LocalStorage {
public:
    // Misuse: any read or write before a store is set throws std::logic_error.
    static void SetStore(std::shared_ptr<Engine::KeyValueStore> store);
    static bool HasStore();
    // Counts the stores set, so a cache of stored values knows when to read again.
    static std::uint64_t StoreGeneration();

    // Countdown callbacks run after a delay of real time; the tween system supplies this.
    using DelayedCaller = std::function<void(float seconds, std::function<void()> callback)>;
    static void SetDelayedCaller(DelayedCaller caller);

    static void SetInt(std::string_view key, std::int32_t value);
    static void SetBool(std::string_view key, bool value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void SetLong(std::string_view key, std::int64_t value);

    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
    // True only for a stored integer of exactly 1.
    static bool GetBool(std::string_view key, bool defaultValue);
    static float GetFloat(std::string_view key, float defaultValue);
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    static std::string GetString(std::string_view key);
    // The default also when the text is not a decimal 64-bit integer.
    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);

    static void SetVector3(std::string_view key, const Engine::Vector3& value);
    static Engine::Vector3 GetVector3(std::string_view key);

    // Stored as "<long date>|<time of day>", e.g. "Sunday, 10 March 2024|08:00:00". The kind is
    // not stored: the caller reads back what it wrote, local or UTC.
    static void SetDateTime(std::string_view key, DateTime value);
    // False when absent, empty, without "|" or not parsable (a text from an older format reads
    // as absent instead of failing).
    static bool TryGetDateTime(std::string_view key, DateTime& value);

    // A countdown under key + "_timer" holding its end in the game clock's local time.
    static void SetTimer(std::string_view key, float duration, std::function<void()> callback = {});
    static bool TryGetTimer(std::string_view key, float& secondsLeft, std::function<void()> callback = {});
    static void DeleteTimer(std::string_view key);

    // Writes that belong together (a run's end, a level finish, a grant) go through one of
    // these: a kill leaves all of them or none. Scopes nest into the outermost one; leaving a
    // scope without Commit() (an exception) rolls all of it back.
    // Without a store there is nothing to join and the scope does nothing.
    class Transaction {
    public:
        Transaction();
        bool Commit() { return !_transaction || _transaction->Commit(); }

    private:
        std::shared_ptr<Engine::KeyValueStore> _store;
        std::optional<Engine::KeyValueStore::Transaction> _transaction;
    };
    // Runs the work in one transaction; false when its writes are held in memory, not on disk.
    template <typename F>
    static bool RunInTransaction(F&& work) {
        Transaction transaction;
        work();
        return transaction.Commit();
    }

    // False while the disk refuses writes (they are held in memory and retried).
    static bool IsSaving();
    static Engine::Connection AddOnSavingChanged(std::function<void(bool saving)> callback);
    // A save outside the database failed (a record file); the first such failure of a session
    // that the database has not already announced is logged and heard, later ones are quiet.
    static void ReportSaveFailed(std::string_view what, std::string_view error);
    // A clean point: the database's backup is brought up to date and held writes are retried.
    static void Checkpoint();

    // The progress-wipe signal.
    static Engine::Connection AddOnCleared(std::function<void()> callback);
    static void RaiseCleared();
    // Forgets every value in one committed step, then tells the subscribers of the wipe.
    static void DeleteAllAndRaiseCleared();

    // The date-time text form, shared with tests and tools.
    static std::string FormatDateTime(DateTime value);
    static std::optional<DateTime> ParseDateTime(std::string_view text);
};

} // namespace Frostmere
