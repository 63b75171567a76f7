#pragma once
// The game's key-value store: one SQLite table, one row per key, every write committed before
// the call returns (WAL journal, synchronous=FULL), so a crash never loses an acknowledged write.
// Values keep their kind: integer, float or text; a read of another kind is treated as absent.
//
// The store tells a damaged file from a failing machine. A damaged file (bad header, failed
// integrity check, a journal with lost commits, a folder in its place, an empty file beside a
// backup) is kept aside as "<name>.damaged" and the backup "<name>.bak" is restored, or a fresh
// database starts; one line says which. A missing database with a sound backup is restored too. A full disk, an I/O error, a read-only folder or a lock
// never touches the file: the store reads what it can, holds the writes in memory, retries them
// now and then, and reports once that progress cannot be saved. No call throws for either.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class KeyValueStore {
public:
    // How the store came up; what the player would want to know is in the log line.
    enum class OpenResult { Opened, Created, RestoredBackup, StartedFresh, JournalCutShort, NotSaving };

    // Opens (or creates) the database file, or ":memory:" for a store that lives in memory.
    explicit KeyValueStore(const std::filesystem::path& file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    void SetInt(std::string_view key, std::int64_t value);
    void SetFloat(std::string_view key, double value);
    void SetString(std::string_view key, std::string_view value);

    std::optional<std::int64_t> GetInt(std::string_view key) const;
    std::optional<double> GetFloat(std::string_view key) const;
    std::optional<std::string> GetString(std::string_view key) const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const std::filesystem::path& File() const { return _file; }
    OpenResult HowOpened() const { return _opened; }

    // False while writes are held in memory because the machine refuses them.
    bool IsSaving() const { return _saving; }
    // Called with false when saving stops and with true when it works again.
    void SetSavingListener(std::function<void(bool saving)> listener);
    // Tries to write what is held in memory; true when nothing is left held.
    bool RetryHeldWrites();

    // Copies the whole database to "<name>.bak" with SQLite's online backup, replaced
    // atomically. Inside a transaction it runs once the transaction has committed; skipped
    // (false) in memory or while not saving.
    bool Backup();
    static std::filesystem::path BackupPath(const std::filesystem::path& file);
    static std::filesystem::path DamagedPath(const std::filesystem::path& file);
    // The record of which journal belongs to the database (the salt of its session's journal).
    static std::filesystem::path JournalOwnerPath(const std::filesystem::path& file);

    // Writes that belong together: all of them reach the file or none do. Nested scopes join
    // the outermost one. Leaving without Commit() rolls back (an exception on the way).
    class Transaction {
    public:
        explicit Transaction(KeyValueStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // True when the writes are on disk (or, nested, handed to the outer scope); false when
        // they are held in memory for a later retry.
        bool Commit();

    private:
        KeyValueStore* _store;
        bool _done = false;
    };
    template <typename F>
    bool RunInTransaction(F&& work) {
        Transaction transaction(*this);
        work();
        return transaction.Commit();
    }
    bool InTransaction() const { return _depth > 0; }

private:
    enum class Kind { Int = 1, Float = 2, Text = 3 };
    using Value = std::variant<std::int64_t, double, std::string>;
    // A held write: a value, or nullopt for a deletion.
    using Held = std::map<std::string, std::optional<Value>, std::less<>>;
    struct Connection;

    void Open();
    void SetAsideForeignJournal();
    void BindJournal();
    void NoteJournal();
    std::unique_ptr<Connection> Connect(bool writable, const std::string& name, std::string& error, int& code) const;
    void Recover(const std::string& reason, bool journalOnly);
    bool HasSoundBackup() const;
    bool RestoreMissing();
    std::optional<std::string> FolderRefusal() const;
    void KeepNewerBackup();
    void BumpGeneration(std::int64_t above);
    void StartNotSaving(const std::string& reason);

    static bool SameValue(const std::optional<Value>& a, const std::optional<Value>& b);
    void Write(std::string_view key, std::optional<Value> value);
    bool WriteToFile(std::string_view key, const std::optional<Value>& value);
    bool ApplyAll(const Held& writes, bool clearFirst);
    void HoldWrites(Held writes, bool clearFirst);
    void MaybeRetry();
    void SetSaving(bool saving, const std::string& reason);
    std::string LastError() const;

    std::optional<Value> Read(std::string_view key) const;
    const std::optional<Value>* FindHeld(std::string_view key) const;
    void Remember(std::string_view key, const std::optional<Value>& value);
    void RememberAll(const Held& writes, bool clearFirst);

    void Begin();
    bool End(bool commit);

    std::filesystem::path _file;
    bool _inMemory = false;
    std::unique_ptr<Connection> _db;
    bool _writable = true;
    OpenResult _opened = OpenResult::Opened;
    std::optional<std::uint32_t> _journalSalt; // the journal's salt the owner record holds
    std::uint32_t _databaseId = 0;

    bool _saving = true;
    bool _readable = true; // false: nothing could be read, so held writes never go to the file
    std::function<void(bool)> _savingListener;
    Held _held;
    bool _heldClear = false;
    std::chrono::steady_clock::time_point _lastRetry{};

    int _depth = 0;
    bool _transactionFailed = false; // the writes go to memory at the end
    bool _transactionAborted = false; // a scope left without committing: all of it rolls back
    bool _backupAfterTransaction = false;
    bool _wiped = false; // the progress was wiped this session: an emptier backup is expected
    std::string _transactionError;
    Held _transactionWrites;
    bool _transactionClear = false;

    // What the file holds for each key read or written so far (nullopt: no row), so that reads
    // never reach SQLite twice for a key. It only ever mirrors committed rows; writes held in
    // memory or inside a transaction shadow it and join it once they reach the file.
    mutable Held _cache;
};

} // namespace Engine
