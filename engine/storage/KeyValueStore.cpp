#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace Engine {
namespace {

// Resets a prepared statement when a call leaves, however it leaves.
class StatementScope {
public:
    explicit StatementScope(sqlite3_stmt* stmt) : _stmt(stmt) {}
    ~StatementScope() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

private:
    sqlite3_stmt* _stmt;
};

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

} // namespace

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : _file(file) {
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (sqlite3_open_v2(file.string().c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("KeyValueStore: cannot open " + file.string() + ": " + message);
    }
    try {
        sqlite3_busy_timeout(_db, 2000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
        _setInt = Prepare("INSERT INTO kv(key, kind, value) VALUES(?1, 1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET kind = 1, value = excluded.value");
        _setFloat = Prepare("INSERT INTO kv(key, kind, value) VALUES(?1, 2, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET kind = 2, value = excluded.value");
        _setText = Prepare("INSERT INTO kv(key, kind, value) VALUES(?1, 3, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET kind = 3, value = excluded.value");
        _get = Prepare("SELECT kind, value FROM kv WHERE key = ?1");
        _has = Prepare("SELECT 1 FROM kv WHERE key = ?1");
        _delete = Prepare("DELETE FROM kv WHERE key = ?1");
        _deleteAll = Prepare("DELETE FROM kv");
    } catch (...) {
        Close();
        throw;
    }
}

KeyValueStore::~KeyValueStore() { Close(); }

void KeyValueStore::Close() {
    for (sqlite3_stmt* stmt : {_setInt, _setFloat, _setText, _get, _has, _delete, _deleteAll})
        sqlite3_finalize(stmt);
    _setInt = _setFloat = _setText = _get = _has = _delete = _deleteAll = nullptr;
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

void KeyValueStore::Fail(const char* what) const {
    throw std::runtime_error(std::string("KeyValueStore: ") + what + ": " + sqlite3_errmsg(_db));
}

sqlite3_stmt* KeyValueStore::Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) Fail("prepare");
    return stmt;
}

void KeyValueStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("KeyValueStore: " + message);
    }
}

// Outside an explicit transaction every statement commits by itself, so returning from a
// setter means the row is on disk.
void KeyValueStore::Commit(sqlite3_stmt* stmt) {
    if (sqlite3_step(stmt) != SQLITE_DONE) Fail("write");
}

void KeyValueStore::SetInt(std::string_view key, std::int64_t value) {
    StatementScope scope(_setInt);
    BindKey(_setInt, key);
    sqlite3_bind_int64(_setInt, 2, value);
    Commit(_setInt);
}

void KeyValueStore::SetFloat(std::string_view key, double value) {
    StatementScope scope(_setFloat);
    BindKey(_setFloat, key);
    sqlite3_bind_double(_setFloat, 2, value);
    Commit(_setFloat);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    StatementScope scope(_setText);
    BindKey(_setText, key);
    sqlite3_bind_text(_setText, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    Commit(_setText);
}

std::optional<std::int64_t> KeyValueStore::GetInt(std::string_view key) const {
    StatementScope scope(_get);
    BindKey(_get, key);
    if (sqlite3_step(_get) != SQLITE_ROW) return std::nullopt;
    if (sqlite3_column_int(_get, 0) != static_cast<int>(Kind::Int)) return std::nullopt;
    return sqlite3_column_int64(_get, 1);
}

std::optional<double> KeyValueStore::GetFloat(std::string_view key) const {
    StatementScope scope(_get);
    BindKey(_get, key);
    if (sqlite3_step(_get) != SQLITE_ROW) return std::nullopt;
    if (sqlite3_column_int(_get, 0) != static_cast<int>(Kind::Float)) return std::nullopt;
    return sqlite3_column_double(_get, 1);
}

std::optional<std::string> KeyValueStore::GetString(std::string_view key) const {
    StatementScope scope(_get);
    BindKey(_get, key);
    if (sqlite3_step(_get) != SQLITE_ROW) return std::nullopt;
    if (sqlite3_column_int(_get, 0) != static_cast<int>(Kind::Text)) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_get, 1));
    const int size = sqlite3_column_bytes(_get, 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool KeyValueStore::HasKey(std::string_view key) const {
    StatementScope scope(_has);
    BindKey(_has, key);
    return sqlite3_step(_has) == SQLITE_ROW;
}

void KeyValueStore::DeleteKey(std::string_view key) {
    StatementScope scope(_delete);
    BindKey(_delete, key);
    if (sqlite3_step(_delete) != SQLITE_DONE) Fail("delete");
}

void KeyValueStore::DeleteAll() {
    StatementScope scope(_deleteAll);
    if (sqlite3_step(_deleteAll) != SQLITE_DONE) Fail("delete all");
}

// IMMEDIATE takes the write lock at once, so a second writer waits here rather than failing
// halfway through the step.
void KeyValueStore::BeginTransaction() { Exec("BEGIN IMMEDIATE"); }
void KeyValueStore::CommitTransaction() { Exec("COMMIT"); }
void KeyValueStore::RollbackTransaction() {
    if (InTransaction()) Exec("ROLLBACK");
}
bool KeyValueStore::InTransaction() const { return _db && sqlite3_get_autocommit(_db) == 0; }

} // namespace Engine
