#pragma once
// The game's key-value store: one SQLite table, one row per key, every write committed before
// the call returns (WAL journal, synchronous=FULL), so a crash never loses an acknowledged write.
// Values keep their kind: integer, float or text; a read of another kind is treated as absent.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class KeyValueStore {
public:
    // Opens (or creates) the database file; throws std::runtime_error when it cannot.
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

    // Writes between Begin and Commit reach the disk together or not at all; without Commit
    // (Rollback, or a crash) none of them do. Transactions do not nest here.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const;

    const std::filesystem::path& File() const { return _file; }

private:
    enum class Kind { Int = 1, Float = 2, Text = 3 };
    sqlite3_stmt* Prepare(const char* sql);
    void Exec(const char* sql);
    void Commit(sqlite3_stmt* stmt);
    void Close();
    [[noreturn]] void Fail(const char* what) const;

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _setInt = nullptr;
    sqlite3_stmt* _setFloat = nullptr;
    sqlite3_stmt* _setText = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _has = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
};

} // namespace Engine
