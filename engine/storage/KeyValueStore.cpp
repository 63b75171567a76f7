/*
 * Keeps typed values under text keys in an SQLite file and goes on in memory when the file cannot
 * be written. Opening inspects the file and its journal, then opens it, restores a backup, starts
 * fresh or stops saving. Reads ask the running transaction, the held writes, the cache and the
 * file, in that order. A write that fails is held, and a later retry brings all held writes to the
 * file in one commit. Transactions nest by a depth counter, and the outermost one decides the
 * outcome.
 */
#include "engine/storage/KeyValueStore.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <bit>
#include <fmt/format.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace Engine {
namespace {

// Resets a prepared statement when a call leaves, however it leaves.
class StatementScope {
public:
    explicit StatementScope(sqlite3_stmt* stmt) : _stmt(stmt) {}
    // A statement left in mid-step keeps its transaction open, and bindings survive a reset, so
    // both are undone before the statement is used again.
    ~StatementScope() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

private:
    sqlite3_stmt* _stmt;
};

// SQLITE_TRANSIENT makes SQLite copy the key, so the view need not outlive the call. The length is
// passed because a string_view has no terminator.
void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// The text doubles as a signal: Open looks for this prefix to tell a damaged journal from a
// damaged database, so every message from JournalDamage has to start with it.
constexpr std::string_view JournalDamagePrefix = "its journal is damaged";

// Extended result codes keep the primary code in their low byte, so the mask catches all their
// variants.
bool IsDamage(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

// A file name as an SQLite URI, for the read-only and immutable opens.
std::string Uri(const std::filesystem::path& file, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(file).string()) {
        // These characters would end the path or start an escape inside a URI; a '#' in a folder
        // name goes out as %23.
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

// In one read: a journal left by a killed session can hold megabytes.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // If the file shrank after its size was taken, the vector is cut to what arrived, so that no
    // zero padding is parsed as data.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

std::uint32_t Big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The fixed fields of an SQLite file header; a file that fails them is damaged, even where
// SQLite itself would open it read-only without a word.
bool HeaderIsSound(const std::vector<std::uint8_t>& bytes) {
    // The array's closing zero is compared too, as it is the sixteenth byte of the signature.
    static constexpr char magic[] = "SQLite format 3";
    if (bytes.size() < 512 || std::memcmp(bytes.data(), magic, sizeof magic) != 0) return false;
    // A page size of 65536 does not fit in two bytes and is stored as 1. Otherwise the and-test
    // passes powers of two only: 4096 & 4095 is 0, while 3000 & 2999 is not.
    const unsigned pageSize = (unsigned{bytes[16]} << 8) | bytes[17];
    const bool sizeOk = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    return sizeOk && bytes[18] >= 1 && bytes[18] <= 2 && bytes[19] >= 1 && bytes[19] <= 2 && bytes[21] == 64 && bytes[22] == 32 &&
           bytes[23] == 32;
}

// Runs SQLite's journal checksum over pairs of 32-bit words, with sums that wrap modulo 2^32. s0
// and s1 come in as the result so far and go out updated, which chains each frame to the one
// before. Starting from zeros, the words 1 and 2 give s0 = 1 and s1 = 2 + 1 = 3. A tail shorter
// than 8 bytes is left out.
void WalChecksum(const std::uint8_t* p, std::size_t n, bool bigEndian, std::uint32_t& s0, std::uint32_t& s1) {
    auto word = [bigEndian](const std::uint8_t* w) {
        return bigEndian ? Big32(w)
                         : (std::uint32_t{w[3]} << 24) | (std::uint32_t{w[2]} << 16) | (std::uint32_t{w[1]} << 8) | w[0];
    };
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        s0 += word(p + i) + s1;
        s1 += word(p + i + 4) + s0;
    }
}

// SQLite reads a write-ahead journal up to its first bad frame and drops the rest in silence.
// Committed frames past a bad one mean writes the player was told were saved would vanish.
std::optional<std::string> JournalDamage(const std::filesystem::path& wal) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(wal, ec)) return std::nullopt;
    const auto bytes = ReadBytes(wal);
    // The journal header takes 32 bytes, so a shorter file holds no frame and nothing that could
    // be lost.
    if (bytes.size() < 32) return std::nullopt;
    const std::uint32_t magic = Big32(bytes.data());
    const std::uint32_t pageSize = Big32(bytes.data() + 8);
    const bool sizeOk = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    const std::size_t frameSize = 24 + std::size_t{pageSize};
    // The lowest bit of the magic number only tells the checksum's byte order, so it is masked
    // out. As the page size cannot be relied on here, the smallest possible frame decides: a file
    // longer than 32 + 24 + 512 = 568 bytes is reported as damaged, a shorter one is let through.
    if ((magic & ~1u) != 0x377f0682u || !sizeOk) {
        if (bytes.size() > 32 + 24 + 512) return std::string(JournalDamagePrefix) + " in its header";
        return std::nullopt;
    }
    const bool big = (magic & 1u) != 0;
    std::uint32_t s0 = 0, s1 = 0;
    WalChecksum(bytes.data(), 24, big, s0, s1);
    const bool headerOk = s0 == Big32(bytes.data() + 24) && s1 == Big32(bytes.data() + 28);
    // The division drops an incomplete last frame: with 4096-byte pages a frame takes 4120 bytes,
    // so 8340 bytes after the header count as two frames and 100 spare bytes.
    const std::size_t frames = (bytes.size() - 32) / frameSize;
    if (!headerOk)
        return frames > 0 ? std::optional<std::string>(std::string(JournalDamagePrefix) + " in its header") : std::nullopt;
    const std::uint32_t salt1 = Big32(bytes.data() + 16), salt2 = Big32(bytes.data() + 20);
    std::uint32_t previous0 = s0, previous1 = s1;
    bool ended = false; // where SQLite stops reading
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* frame = bytes.data() + 32 + i * frameSize;
        // Frames with other salts are leftovers from before the journal restarted, and SQLite does
        // not apply them.
        const bool current = Big32(frame + 8) == salt1 && Big32(frame + 12) == salt2;
        // The sum goes on from the previous frame's and covers the first 8 bytes of the frame
        // header and the page, but not the salts or the stored checksum.
        std::uint32_t c0 = previous0, c1 = previous1;
        WalChecksum(frame, 8, big, c0, c1);
        WalChecksum(frame + 24, pageSize, big, c0, c1);
        const bool ok = current && c0 == Big32(frame + 16) && c1 == Big32(frame + 20);
        // A bad frame alone is no damage, since an interrupted write or an old leftover looks the
        // same. It becomes damage when a later frame is valid and also a commit, which a non-zero
        // database size in its second word shows.
        if (!ok) ended = true;
        else if (ended && Big32(frame + 4) != 0) return std::string(JournalDamagePrefix) + " and saved writes would be lost";
        // Taken from the file and not from the computed sums, so that frames behind a bad one can
        // still be recognised as valid.
        previous0 = Big32(frame + 16);
        previous1 = Big32(frame + 20);
    }
    return std::nullopt;
}

// What makes a file unusable before SQLite is asked; nullopt when it looks sound.
std::optional<std::string> FileDamage(const std::filesystem::path& file) {
    std::error_code ec;
    // The link itself is looked at and not its target, so a symbolic link is reported as not a
    // plain file.
    const auto status = std::filesystem::symlink_status(file, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (status.type() == std::filesystem::file_type::directory) return "a folder stands in its place";
    if (status.type() != std::filesystem::file_type::regular) return "it is not a plain file";
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt; // the machine's trouble, not the file's: the open says which
    if (size == 0) return "it is empty";
    // This has to run before the store has its own connection: on POSIX systems, closing any
    // descriptor of a file drops the locks the process holds on it, SQLite's included.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> header(512);
    const ssize_t n = ::pread(fd, header.data(), header.size(), 0);
    ::close(fd);
    if (n < 0) return std::nullopt;
    header.resize(static_cast<std::size_t>(n));
    if (!HeaderIsSound(header)) return "its header is damaged";
    return JournalDamage(file.string() + "-wal");
}

int Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    return code;
}

// The code says whether the check could run, and the text says what it found, so a caller has to
// look at both. One row is enough: a sound database answers with the single row "ok", a damaged
// one with its first finding.
std::string QuickCheck(sqlite3* db, int& code) {
    sqlite3_stmt* stmt = nullptr;
    code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    std::string result;
    if (code == SQLITE_OK) {
        code = sqlite3_step(stmt);
        if (code == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result = text ? text : "";
            code = SQLITE_OK;
        }
    }
    if (code != SQLITE_OK) result = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return result;
}

bool SyncFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    // A file system may report a failed write as late as close, so that result counts as well.
    return ::close(fd) == 0 && ok;
}

// A rename survives a power cut only once the folder holding the name is synced. A bare file name
// has no parent path and stands for the current folder.
void SyncFolder(const std::filesystem::path& file) {
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A copy that is whole under its name or not there at all.
bool CopyAtomically(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    // The staging file stands in the target's folder because a rename is atomic only within one
    // file system. It is synced before the rename; otherwise a power cut could leave the final
    // name on data that was never written.
    const auto staging = std::filesystem::path(to.string() + ".tmp");
    std::filesystem::copy_file(from, staging, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec && !SyncFile(staging)) ec = std::error_code(errno, std::generic_category());
    if (!ec) std::filesystem::rename(staging, to, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(staging, ignored);
        return false;
    }
    SyncFolder(to);
    return true;
}

// The first salt of a journal whose header is sound and that holds frames; SQLite gives every
// journal of a database its own, so it tells the database's journal from another's.
std::optional<std::uint32_t> JournalSalt(const std::filesystem::path& wal) {
    std::ifstream in(wal, std::ios::binary);
    // Room for the journal header and one frame header, so a journal without frames fails the read
    // and has no salt.
    std::array<std::uint8_t, 32 + 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) return std::nullopt;
    const std::uint32_t magic = Big32(head.data());
    if ((magic & ~1u) != 0x377f0682u) return std::nullopt;
    std::uint32_t s0 = 0, s1 = 0;
    WalChecksum(head.data(), 24, (magic & 1u) != 0, s0, s1);
    if (s0 != Big32(head.data() + 24) || s1 != Big32(head.data() + 28)) return std::nullopt;
    return Big32(head.data() + 16);
}

// The owner record beside the database: the database's own id (the application id in its file
// header) and the first salt of the journal its last session wrote.
struct JournalOwner {
    std::uint32_t salt = 0, database = 0;
};

std::optional<JournalOwner> ReadJournalOwner(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    // The line has a fixed width: "journal " takes 8 characters, the salt 8, a space stands at
    // index 16, and the id takes the last 8, which makes 25. Anything else, upper-case digits
    // included, counts as no record, and the journal is then left alone.
    if (!std::getline(in, line) || !line.starts_with("journal ") || line.size() != 25 || line[16] != ' ') return std::nullopt;
    const auto hex = [](std::string_view text) -> std::optional<std::uint32_t> {
        std::uint32_t value = 0;
        for (char c : text) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
            if (digit < 0) return std::nullopt;
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        return value;
    };
    const auto salt = hex(std::string_view(line).substr(8, 8));
    const auto database = hex(std::string_view(line).substr(17, 8));
    if (!salt || !database) return std::nullopt;
    return JournalOwner{*salt, *database};
}

// Written aside, synced and renamed like CopyAtomically, so a crash leaves the old record or the
// new one but no half line.
bool WriteJournalOwner(const std::filesystem::path& file, JournalOwner owner) {
    const auto staging = std::filesystem::path(file.string() + ".tmp");
    {
        std::ofstream out(staging, std::ios::trunc);
        out << fmt::format("journal {:08x} {:08x}\n", owner.salt, owner.database);
        if (!out.flush()) return false;
    }
    std::error_code ec;
    if (!SyncFile(staging)) return false;
    std::filesystem::rename(staging, file, ec);
    if (ec) return false;
    SyncFolder(file);
    return true;
}

// The application id as the file itself holds it (not as a journal may have changed it).
std::optional<std::uint32_t> FileDatabaseId(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The application id is the four bytes at offset 68, so 72 bytes are enough.
    std::array<std::uint8_t, 72> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) return std::nullopt;
    return Big32(head.data() + 68);
}

// A number a read-only query gives (a count, a pragma), or nullopt.
std::optional<std::int64_t> QueryNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::int64_t> result;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        result = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return result;
}

const char* Reason(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_READONLY: return "the file or its folder is read-only";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program holds it locked";
    case SQLITE_IOERR: return "the disk reports an I/O error";
    case SQLITE_CANTOPEN: return "it cannot be opened";
    case SQLITE_PERM: return "access is denied";
    default: return nullptr;
    }
}

// The machine's own word (a full disk shows as an I/O error of the journal's shared memory).
std::string WithSystemError(sqlite3* db, std::string message) {
    if (const int error = sqlite3_system_errno(db); error != 0) message += std::string(" (") + std::strerror(error) + ")";
    return message;
}

std::string Describe(int code, const std::string& message) {
    const char* reason = Reason(code);
    return reason ? std::string(reason) + ": " + message : message;
}

} // namespace

// Owns a database handle and the statements prepared on it. A failed Connect leaves it partly
// filled and a read-only one prepares the lookup alone, so any of the pointers may be null.
struct KeyValueStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* setInt = nullptr;
    sqlite3_stmt* setFloat = nullptr;
    sqlite3_stmt* setText = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    bool made = false; // the file was made by this connection: no journal of an earlier session

    ~Connection() {
        // Statements go first, because sqlite3_close refuses a connection that still has some.
        // Finalizing a null one does nothing.
        for (sqlite3_stmt* stmt : {setInt, setFloat, setText, get, remove, removeAll}) sqlite3_finalize(stmt);
        // A clean close checkpoints the journal into the file.
        if (db) sqlite3_close(db);
    }
    bool Prepare(sqlite3_stmt*& stmt, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
    }
};

// The side files all stand in the database's own folder, which keeps the renames between them on
// one file system.
std::filesystem::path KeyValueStore::BackupPath(const std::filesystem::path& file) { return file.string() + ".bak"; }
std::filesystem::path KeyValueStore::DamagedPath(const std::filesystem::path& file) { return file.string() + ".damaged"; }
std::filesystem::path KeyValueStore::JournalOwnerPath(const std::filesystem::path& file) { return file.string() + "-wal.owner"; }

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : _file(file), _inMemory(file == ":memory:") {
    Open();
    BindJournal();
}

// A last try; what the disk still refuses was announced when saving stopped.
KeyValueStore::~KeyValueStore() { RetryHeldWrites(); }

// Gives a connection that has passed every check, or null with error and code filled in. The local
// owner closes the handle on each early return. The name can be a path, ":memory:" or a URI made
// by Uri, which is why URI names are switched on.
std::unique_ptr<KeyValueStore::Connection> KeyValueStore::Connect(bool writable, const std::string& name, std::string& error,
                                                                  int& code) const {
    auto c = std::make_unique<Connection>();
    const int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_FULLMUTEX |
                      SQLITE_OPEN_URI;
    code = sqlite3_open_v2(name.c_str(), &c->db, flags, nullptr);
    // The message is copied while the handle still exists. A failed open normally gives a handle
    // too; without one, the code's general text has to do.
    auto fail = [&](int failed) {
        code = failed;
        error = c->db ? WithSystemError(c->db, sqlite3_errmsg(c->db)) : sqlite3_errstr(failed);
        return nullptr;
    };
    if (code != SQLITE_OK) return fail(code);
    sqlite3_extended_result_codes(c->db, 1);
    sqlite3_busy_timeout(c->db, 2000);
    if (writable) {
        constexpr const char* createTable = "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                                            "NOT NULL, value)";
        // A new file gets its id and its table in one commit before it turns to WAL, rather than a
        // commit and a checkpoint for each: every sync is a few milliseconds of a first start.
        if (QueryNumber(c->db, "PRAGMA page_count") == 0) {
            std::random_device random;
            // Zero is what a database without an id reports, and BindJournal treats it as none, so
            // a zero is drawn again.
            std::uint32_t id = 0;
            while (id == 0) id = random();
            const std::string setId = fmt::format("PRAGMA application_id = {}", static_cast<std::int32_t>(id));
            for (const char* sql : {"PRAGMA synchronous=FULL", "BEGIN IMMEDIATE", setId.c_str(), createTable, "COMMIT"})
                if (const int rc = Exec(c->db, sql); rc != SQLITE_OK) {
                    // Some errors make SQLite roll back by itself while others leave the
                    // transaction open; the autocommit state tells which.
                    if (!sqlite3_get_autocommit(c->db)) Exec(c->db, "ROLLBACK");
                    return fail(rc);
                }
            c->made = true;
        }
        if (const int rc = Exec(c->db, "PRAGMA journal_mode=WAL"); rc != SQLITE_OK) return fail(rc);
        // The journal mode is stored in the file, but this setting belongs to the connection and
        // is needed each time. FULL syncs the journal at every commit, so a finished commit
        // outlasts a power cut.
        if (const int rc = Exec(c->db, "PRAGMA synchronous=FULL"); rc != SQLITE_OK) return fail(rc);
        if (const int rc = Exec(c->db, createTable); rc != SQLITE_OK) return fail(rc);
        // SQLite opens a file it may not write read-only, without a word.
        if (sqlite3_db_readonly(c->db, "main") == 1) {
            code = SQLITE_READONLY;
            error = "opened read-only";
            return nullptr;
        }
    }
    // Read-only connections are checked as well, which is what lets HasSoundBackup judge a backup
    // by whether Connect succeeds.
    int checkCode = SQLITE_OK;
    const std::string check = QuickCheck(c->db, checkCode);
    if (checkCode != SQLITE_OK) return fail(checkCode);
    if (check != "ok") {
        // No SQLite call has failed at this point, so the code is set by hand for IsDamage to lead
        // Open into Recover.
        code = SQLITE_CORRUPT;
        // The first finding is enough for the log's one line.
        std::string_view first = check;
        // The banner is 25 characters long with its newline, and the first finding follows it.
        if (first.starts_with("*** in database main ***\n")) first.remove_prefix(25);
        error = "its integrity check fails: " + std::string(first.substr(0, first.find('\n')));
        return nullptr;
    }
    // On a read-only connection the write statements stay null, and WriteToFile tests _writable
    // before it picks one. The kinds 1, 2 and 3 are the numbers Read casts to Kind. The upserts
    // replace the kind along with the value, so a key can change its type.
    const bool prepared = c->Prepare(c->get, "SELECT kind, value FROM kv WHERE key = ?1") &&
                          (!writable ||
                           (c->Prepare(c->setInt, "INSERT INTO kv(key, kind, value) VALUES(?1, 1, ?2) "
                                                  "ON CONFLICT(key) DO UPDATE SET kind = 1, value = excluded.value") &&
                            c->Prepare(c->setFloat, "INSERT INTO kv(key, kind, value) VALUES(?1, 2, ?2) "
                                                    "ON CONFLICT(key) DO UPDATE SET kind = 2, value = excluded.value") &&
                            c->Prepare(c->setText, "INSERT INTO kv(key, kind, value) VALUES(?1, 3, ?2) "
                                                   "ON CONFLICT(key) DO UPDATE SET kind = 3, value = excluded.value") &&
                            c->Prepare(c->remove, "DELETE FROM kv WHERE key = ?1") &&
                            c->Prepare(c->removeAll, "DELETE FROM kv")));
    if (!prepared) return fail(sqlite3_extended_errcode(c->db));
    return c;
}

// The order of the steps matters. Connecting first would create an empty file where a backup
// should return, and would let SQLite cut short a damaged journal or apply a foreign one. Damage
// leads to Recover; trouble with the disk or the folder leads to StartNotSaving, which leaves the
// file as it is.
void KeyValueStore::Open() {
    std::string error;
    int code = SQLITE_OK;
    if (_inMemory) {
        _db = Connect(true, ":memory:", error, code);
        _opened = OpenResult::Created;
        if (!_db) StartNotSaving(Describe(code, error));
        return;
    }
    if (_file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(_file.parent_path(), ec);
    }
    std::error_code ec;
    if (std::filesystem::symlink_status(_file, ec).type() == std::filesystem::file_type::not_found && RestoreMissing()) return;
    if (auto damage = FileDamage(_file)) {
        Recover(*damage, damage->starts_with(JournalDamagePrefix));
        return;
    }
    SetAsideForeignJournal();
    // Asked before Connect, which creates the file if there is none.
    const bool existed = std::filesystem::exists(_file, ec);
    _db = Connect(true, _file.string(), error, code);
    if (_db) {
        _opened = existed ? OpenResult::Opened : OpenResult::Created;
        return;
    }
    if (IsDamage(code)) Recover(error, false);
    else StartNotSaving(FolderRefusal().value_or(Describe(code, error)));
}

// A journal holds pages of whichever database wrote it, and SQLite applies any journal with sound
// checksums: one copied from another data folder would overwrite this database's pages. The
// owner record must name this database, and its salt be the one of the last session's journal or
// the next (a journal restarts once its pages are all in the file). A database from before the
// record keeps its journal.
void KeyValueStore::SetAsideForeignJournal() {
    const std::filesystem::path wal = _file.string() + "-wal";
    const auto salt = JournalSalt(wal);
    const auto owner = ReadJournalOwner(JournalOwnerPath(_file));
    if (!salt || !owner) return;
    // The unsigned difference allows for wrap-around: the recorded salt gives 0, the next one
    // gives 1, and 0 after 0xFFFFFFFF gives 1 too, while a lower salt gives a huge number and
    // fails.
    if (FileDatabaseId(_file) == owner->database && *salt - owner->salt <= 1) return;
    const std::filesystem::path aside = DamagedPath(_file).string() + "-wal";
    std::error_code ec;
    std::filesystem::remove(aside, ec);
    std::filesystem::rename(wal, aside, ec);
    // The -shm file is the index of the journal just moved, and SQLite builds a new one when it
    // opens the database.
    std::filesystem::remove(_file.string() + "-shm", ec);
    Log::Error("[KeyValueStore] The journal beside {} belongs to another database; it is set aside as {} and the "
               "database opens without it",
               _file.string(), aside.string());
}

// The session's journal is started at once, and the owner record written before anything else is.
void KeyValueStore::BindJournal() {
    if (_inMemory || !_db || !_writable) return;
    sqlite3* db = _db->db;
    // What the last session left goes into the file, so that this session's journal is its own. A
    // file just made has no such journal; a checkpoint would only start its journal's salt at 1
    // rather than at random, and a journal copied from another new database could then pass as its own.
    if (!_db->made) sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    auto id = static_cast<std::uint32_t>(QueryNumber(db, "PRAGMA application_id").value_or(0));
    // A file without an id gets one here. The checkpoint after it moves the id from the journal
    // into the file's header, where FileDatabaseId looks for it.
    if (id == 0) {
        std::random_device random;
        while (id == 0) id = random();
        Exec(db, fmt::format("PRAGMA application_id = {}", static_cast<std::int32_t>(id)).c_str());
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    _databaseId = id;
    // The version is written back unchanged: what counts is the commit, which starts the journal
    // whose salt NoteJournal then records.
    const auto version = QueryNumber(db, "PRAGMA user_version").value_or(0);
    Exec(db, fmt::format("PRAGMA user_version = {}", version).c_str());
    // Forgotten so that NoteJournal writes a record with the current id even if it has seen this
    // salt before.
    _journalSalt.reset();
    NoteJournal();
    // The hook takes over SQLite's automatic checkpoint, which it keeps.
    sqlite3_wal_hook(
        db,
        [](void* self, sqlite3* connection, const char* name, int frames) {
            // The hook runs after each commit and gets the journal's length in pages. A passive
            // checkpoint does not wait for readers. Once all pages are in the file, a later write
            // restarts the journal under a new salt, which NoteJournal then picks up. The hook
            // holds a plain pointer to the store, so the store must stay at its address while the
            // connection is open.
            if (frames >= 1000) sqlite3_wal_checkpoint_v2(connection, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            static_cast<KeyValueStore*>(self)->NoteJournal();
            return SQLITE_OK;
        },
        this);
}

void KeyValueStore::NoteJournal() {
    const auto salt = JournalSalt(_file.string() + "-wal");
    // This runs after every commit, and in the usual case the salt is unchanged and nothing is
    // written.
    if (!salt || salt == _journalSalt) return;
    // The salt is remembered only once its record is on disk, so a failed attempt is repeated at
    // the next commit.
    if (WriteJournalOwner(JournalOwnerPath(_file), {*salt, _databaseId})) _journalSalt = salt;
}

// SQLite's own word for a folder it may not write in is often the "No such file or directory" of
// a journal it could not create: the folder's own state says what happened.
std::optional<std::string> KeyValueStore::FolderRefusal() const {
    const auto folder = _file.has_parent_path() ? _file.parent_path() : std::filesystem::path(".");
    if (::access(folder.c_str(), W_OK) == 0) return std::nullopt;
    // errno still belongs to the access call above, so no other call may come in between.
    if (errno == EROFS) return fmt::format("the folder {} is on a read-only file system", folder.string());
    if (errno == EACCES || errno == EPERM) return fmt::format("the folder {} is read-only", folder.string());
    return std::nullopt;
}

bool KeyValueStore::HasSoundBackup() const {
    const auto backup = BackupPath(_file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(backup, ec) || !HeaderIsSound(ReadBytes(backup))) return false;
    std::string error;
    int code = SQLITE_OK;
    // With immutable=1 SQLite takes no locks and makes no journal files beside the backup. The
    // connection closes again at once; only its success counts.
    return Connect(false, Uri(backup, "immutable=1"), error, code) != nullptr;
}

// The database is gone but its backup is sound: the backup comes back rather than a fresh start.
// A journal left without its database belongs to the lost file, so it is set aside, not applied.
bool KeyValueStore::RestoreMissing() {
    if (!HasSoundBackup()) return false;
    const auto backup = BackupPath(_file);
    const auto damaged = DamagedPath(_file);
    std::error_code ec;
    if (std::filesystem::exists(_file.string() + "-wal", ec)) {
        std::filesystem::remove(damaged.string() + "-wal", ec);
        std::filesystem::rename(_file.string() + "-wal", damaged.string() + "-wal", ec);
    }
    std::filesystem::remove(_file.string() + "-shm", ec);
    // After a failed copy nothing stands under the database's name, and Open goes on as it would
    // without a backup.
    if (!CopyAtomically(backup, _file, ec)) return false;
    std::string error;
    int code = SQLITE_OK;
    _db = Connect(true, _file.string(), error, code);
    if (!_db) {
        StartNotSaving(Describe(code, error));
        // True although saving failed: StartNotSaving has settled the state, and Open must not go
        // on to open the file again.
        return true;
    }
    _opened = OpenResult::RestoredBackup;
    Log::Error("[KeyValueStore] {} is missing; restored its backup {}", _file.string(), backup.string());
    return true;
}

// Puts the best database available in the place of a damaged one: the backup, or else an empty
// one. A damaged journal without a backup is the exception, where the file itself stays in use.
// _opened tells which of these happened.
void KeyValueStore::Recover(const std::string& reason, bool journalOnly) {
    _db.reset();
    const auto damaged = DamagedPath(_file);
    const auto backup = BackupPath(_file);
    std::error_code ec;
    // Asked before any file is moved or removed, because the answer chooses between the two ways
    // below.
    const bool soundBackup = HasSoundBackup();
    // What was set aside last time may have been a folder standing in the file's place, which a
    // plain remove would not delete unless empty.
    std::filesystem::remove_all(damaged, ec);
    std::filesystem::remove(damaged.string() + "-wal", ec);
    if (journalOnly && !soundBackup) {
        // Without a backup, the file and the journal's sound part beat a fresh start.
        std::filesystem::copy_file(_file, damaged, ec);
        std::filesystem::copy_file(_file.string() + "-wal", damaged.string() + "-wal", ec);
        std::string error;
        int code = SQLITE_OK;
        // Opening applies the journal up to its first bad frame, which is how the earlier writes
        // are kept. The damaged state was copied beforehand because this step changes the
        // originals.
        _db = Connect(true, _file.string(), error, code);
        if (!_db) {
            StartNotSaving(reason + "; " + Describe(code, error));
            return;
        }
        _opened = OpenResult::JournalCutShort;
        Log::Error("[KeyValueStore] {} is damaged ({}) and there is no sound backup; kept what it holds up to the "
                   "damage, the later writes are lost (the damaged files are copied to {})",
                   _file.string(), reason, damaged.string());
        return;
    }
    std::filesystem::rename(_file, damaged, ec);
    if (ec) {
        // Nothing is lost by leaving it: the next start looks again.
        StartNotSaving(reason + "; it could not be set aside: " + ec.message());
        return;
    }
    // The journal has to leave with its file; if it stayed, SQLite could apply its pages to the
    // restored backup.
    std::filesystem::rename(_file.string() + "-wal", damaged.string() + "-wal", ec);
    std::filesystem::remove(_file.string() + "-shm", ec);
    const bool restored = soundBackup && CopyAtomically(backup, _file, ec);
    std::string error;
    int code = SQLITE_OK;
    _db = Connect(true, _file.string(), error, code);
    if (!_db) {
        StartNotSaving(fmt::format("{} is damaged ({}); the damaged file is kept as {}, and {}", _file.string(), reason,
                                   damaged.string(), Describe(code, error)));
        return;
    }
    _opened = restored ? OpenResult::RestoredBackup : OpenResult::StartedFresh;
    if (restored)
        Log::Error("[KeyValueStore] {} is damaged ({}); restored the backup {} (the damaged file is kept as {})", _file.string(),
                   reason, backup.string(), damaged.string());
    else
        Log::Error("[KeyValueStore] {} is damaged ({}) and there is no sound backup; starting fresh (the damaged "
                   "file is kept as {})",
                   _file.string(), reason, damaged.string());
}

void KeyValueStore::StartNotSaving(const std::string& reason) {
    _saving = false;
    _opened = OpenResult::NotSaving;
    _writable = false;
    std::string error;
    int code = SQLITE_OK;
    std::error_code ec;
    if (!_inMemory && std::filesystem::is_regular_file(_file, ec)) {
        _db = Connect(false, Uri(_file, "mode=ro"), error, code);
        // Without the journal's shared memory a read-only open may fail; the file alone still reads.
        if (!_db) _db = Connect(false, Uri(_file, "immutable=1"), error, code);
    }
    // A file that does not exist counts as readable, since creating it later overwrites nothing.
    // When this is false, RetryHeldWrites refuses to write, which protects a file whose contents
    // could not be seen.
    _readable = _db != nullptr || !std::filesystem::exists(_file, ec);
    if (!_db) _db = Connect(true, ":memory:", error, code);
    if (_readable)
        Log::Error("[KeyValueStore] Progress cannot be saved to {} ({}); what is saved is read from it and new "
                   "progress is kept in memory until it can be written",
                   _file.string(), reason);
    else
        Log::Error("[KeyValueStore] {} cannot be read ({}); it is left as it is, the game runs on defaults and "
                   "nothing is saved this session",
                   _file.string(), reason);
}

void KeyValueStore::SetSavingListener(std::function<void(bool)> listener) {
    _savingListener = std::move(listener);
    // Opening happens in the constructor, before a listener can be set, so one that comes later is
    // told at once if the store is not saving.
    if (_savingListener && !_saving) _savingListener(false);
}

void KeyValueStore::SetSaving(bool saving, const std::string& reason) {
    // Only a change goes further, so a run of failed writes gives one log line and one call to the
    // listener.
    if (_saving == saving) return;
    _saving = saving;
    if (saving) Log::Info("[KeyValueStore] Saving to {} works again; the progress kept in memory is saved", _file.string());
    else
        Log::Error("[KeyValueStore] Progress cannot be saved to {} ({}); it is kept in memory and saved as soon as "
                   "the disk allows",
                   _file.string(), reason);
    if (_savingListener) _savingListener(saving);
}

// An empty value stands for a deletion here and in the cache, the held writes and the
// transaction's writes. False means nothing was stored.
bool KeyValueStore::WriteToFile(std::string_view key, const std::optional<Value>& value) {
    if (!_db || !_writable) return false;
    Connection& c = *_db;
    sqlite3_stmt* stmt = !value                                         ? c.remove
                         : std::holds_alternative<std::int64_t>(*value) ? c.setInt
                         : std::holds_alternative<double>(*value)       ? c.setFloat
                                                                        : c.setText;
    StatementScope scope(stmt);
    BindKey(stmt, key);
    if (value) {
        if (const auto* i = std::get_if<std::int64_t>(&*value)) sqlite3_bind_int64(stmt, 2, *i);
        else if (const auto* d = std::get_if<double>(&*value)) sqlite3_bind_double(stmt, 2, *d);
        else {
            const auto& text = std::get<std::string>(*value);
            sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
    // Outside an explicit transaction every statement commits by itself.
    return sqlite3_step(stmt) == SQLITE_DONE;
}

// Reads the connection's last error, so it has to be called right after the failure, before
// another SQLite call replaces it.
std::string KeyValueStore::LastError() const {
    if (!_db || !_writable) return "the file is not open for writing";
    return Describe(sqlite3_extended_errcode(_db->db), WithSystemError(_db->db, sqlite3_errmsg(_db->db)));
}

bool KeyValueStore::SameValue(const std::optional<Value>& a, const std::optional<Value>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    // Another type is another value even for equal numbers: the integer 1 does not match the
    // double 1.0.
    if (a->index() != b->index()) return false;
    // Bit for bit: -0.0 is not 0.0 and a NaN is itself.
    if (const auto* d = std::get_if<double>(&*a))
        return std::bit_cast<std::uint64_t>(*d) == std::bit_cast<std::uint64_t>(std::get<double>(*b));
    return *a == *b;
}

// Takes one of three ways: inside a transaction the value is written to it and recorded, while
// saving is off it is held, and otherwise it is committed at once. If that commit fails, the value
// is held and saving stops, so it can be read back in each case.
void KeyValueStore::Write(std::string_view key, std::optional<Value> value) {
    if (_depth > 0) {
        // After the first failure the remaining writes are only recorded, because End then rolls
        // back and holds the whole set.
        if (!_transactionFailed && !WriteToFile(key, value)) {
            _transactionError = LastError();
            _transactionFailed = true;
        }
        _transactionWrites.insert_or_assign(std::string(key), std::move(value));
        return;
    }
    if (!_saving) {
        _held.insert_or_assign(std::string(key), std::move(value));
        MaybeRetry();
        return;
    }
    // The file already holds exactly this: a commit (and its sync) would change nothing.
    if (!FindHeld(key))
        if (auto it = _cache.find(key); it != _cache.end() && SameValue(it->second, value)) return;
    if (WriteToFile(key, value)) {
        Remember(key, value);
        return;
    }
    const std::string error = LastError();
    _held.insert_or_assign(std::string(key), std::move(value));
    // Starts the five-second wait, so that the very next write does not try the disk again.
    _lastRetry = std::chrono::steady_clock::now();
    SetSaving(false, error);
}

// A wipe voids what was held before it, and the flag makes the retry empty the table first. With a
// = 1 held, a wipe that brings b = 2 leaves b alone.
void KeyValueStore::HoldWrites(Held writes, bool clearFirst) {
    if (clearFirst) {
        _held.clear();
        _heldClear = true;
    }
    for (auto& [key, value] : writes) _held.insert_or_assign(key, std::move(value));
}

// Brings the whole set to the file or nothing of it. BEGIN IMMEDIATE takes the write lock at the
// start, so a locked database fails here and not halfway through.
bool KeyValueStore::ApplyAll(const Held& writes, bool clearFirst) {
    if (!_db || !_writable || Exec(_db->db, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
    bool ok = !clearFirst || sqlite3_step(_db->removeAll) == SQLITE_DONE;
    if (clearFirst) sqlite3_reset(_db->removeAll);
    for (auto it = writes.begin(); ok && it != writes.end(); ++it) ok = WriteToFile(it->first, it->second);
    if (ok && Exec(_db->db, "COMMIT") == SQLITE_OK) return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    if (!sqlite3_get_autocommit(_db->db)) Exec(_db->db, "ROLLBACK");
    return false;
}

// True means that nothing is waiting any more. It refuses to run inside a transaction, where its
// own BEGIN would fail, for a file that could not be read, and for a store in memory, which has no
// file to go back to.
bool KeyValueStore::RetryHeldWrites() {
    if (_held.empty() && !_heldClear) return true;
    if (_depth > 0 || !_readable || _inMemory) return false;
    _lastRetry = std::chrono::steady_clock::now();
    // The store was opened without write access, so it connects again. The old connection is given
    // up only once the new one has passed its checks, and serves reads until then.
    if (!_writable) {
        std::string error;
        int code = SQLITE_OK;
        auto writable = Connect(true, _file.string(), error, code);
        if (!writable) return false;
        _db = std::move(writable);
        _writable = true;
        // The journal's owner is recorded before the held writes are committed into that journal.
        BindJournal();
    }
    if (!ApplyAll(_held, _heldClear)) return false;
    // The cache takes the values over before the held set is emptied, so reads give the same
    // answers before and after.
    RememberAll(_held, _heldClear);
    _held.clear();
    _heldClear = false;
    // Comes last, so that a listener called from here finds nothing held any more.
    SetSaving(true, {});
    return true;
}

void KeyValueStore::MaybeRetry() {
    // Nothing in this code retries on a timer: an attempt needs a write or the end of a
    // transaction, and at least five seconds since the last one, because each may wait for a lock.
    if (std::chrono::steady_clock::now() - _lastRetry >= std::chrono::seconds(5)) RetryHeldWrites();
}

// Has three answers: null when no pending change covers the key, a pointer to an empty optional
// when it is to be deleted, or a pointer to the new value. The newest layer is asked first, and a
// wipe hides the layers below it. The pointer may not be kept past the next write.
const std::optional<KeyValueStore::Value>* KeyValueStore::FindHeld(std::string_view key) const {
    if (_depth > 0) {
        if (auto it = _transactionWrites.find(key); it != _transactionWrites.end()) return &it->second;
        if (_transactionClear) {
            static const std::optional<Value> absent;
            return &absent;
        }
    }
    if (auto it = _held.find(key); it != _held.end()) return &it->second;
    if (_heldClear) {
        static const std::optional<Value> absent;
        return &absent;
    }
    return nullptr;
}

// An empty value is stored too, so a key known to be absent needs no further query.
void KeyValueStore::Remember(std::string_view key, const std::optional<Value>& value) {
    if (auto it = _cache.find(key); it != _cache.end()) it->second = value;
    else _cache.emplace(std::string(key), value);
}

void KeyValueStore::RememberAll(const Held& writes, bool clearFirst) {
    // After a wipe every key the cache does not hold reads from the (now empty) file again.
    if (clearFirst) _cache.clear();
    for (const auto& [key, value] : writes) Remember(key, value);
}

// Keeps what the file gives in the cache, absence included. Pending writes have to be asked before
// the cache, because the cache mirrors the file and learns of them only once they are committed.
std::optional<KeyValueStore::Value> KeyValueStore::Read(std::string_view key) const {
    if (const auto* held = FindHeld(key)) return *held;
    if (auto it = _cache.find(key); it != _cache.end()) return it->second;
    if (!_db) return std::nullopt;
    sqlite3_stmt* get = _db->get;
    StatementScope scope(get);
    BindKey(get, key);
    const int code = sqlite3_step(get);
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        // A failed read is not remembered: the next one asks the file again.
        Log::ErrorOnce("KeyValueStore.read:" + _file.string(),
                       "[KeyValueStore] Reads of {} fail ({}); those "
                       "values read as absent",
                       _file.string(), Describe(code, sqlite3_errmsg(_db->db)));
        return std::nullopt;
    }
    std::optional<Value> value;
    if (code == SQLITE_ROW) {
        // An unknown kind leaves the value empty, and the key reads as absent.
        switch (static_cast<Kind>(sqlite3_column_int(get, 0))) {
        case Kind::Int: value = Value(std::int64_t{sqlite3_column_int64(get, 1)}); break;
        case Kind::Float: value = Value(sqlite3_column_double(get, 1)); break;
        case Kind::Text: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get, 1));
            // The size is asked after the text, since fetching the text may convert it. Using the
            // size keeps zero bytes inside a string.
            const int size = sqlite3_column_bytes(get, 1);
            value = Value(text ? std::string(text, static_cast<std::size_t>(size)) : std::string());
            break;
        }
        }
    }
    _cache.emplace(std::string(key), value);
    return value;
}

void KeyValueStore::SetInt(std::string_view key, std::int64_t value) { Write(key, Value(value)); }
void KeyValueStore::SetFloat(std::string_view key, double value) { Write(key, Value(value)); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Write(key, Value(std::string(value))); }
void KeyValueStore::DeleteKey(std::string_view key) { Write(key, std::nullopt); }

// Treats the same three situations as Write, but for all keys at once.
void KeyValueStore::DeleteAll() {
    if (_depth > 0) {
        // The transaction's earlier writes are void, and with the flag set FindHeld reports each
        // key as absent unless it is written again afterwards.
        _transactionWrites.clear();
        _transactionClear = true;
        // Tells KeepNewerBackup that a sharp drop in the number of values was asked for.
        _wiped = true;
        if (_transactionFailed) return;
        StatementScope scope(_db->removeAll);
        if (!_writable || sqlite3_step(_db->removeAll) != SQLITE_DONE) {
            _transactionError = LastError();
            _transactionFailed = true;
        }
        return;
    }
    _wiped = true;
    if (_saving && ApplyAll({}, true)) {
        _cache.clear();
        return;
    }
    // If saving was off already, this text goes unused, as SetSaving returns when the state does
    // not change.
    const std::string error = LastError();
    HoldWrites({}, true);
    SetSaving(false, error);
}

// The getters do not convert: a key set with SetInt is absent to GetFloat, although HasKey finds
// it.
std::optional<std::int64_t> KeyValueStore::GetInt(std::string_view key) const {
    auto value = Read(key);
    if (!value || !std::holds_alternative<std::int64_t>(*value)) return std::nullopt;
    return std::get<std::int64_t>(*value);
}

std::optional<double> KeyValueStore::GetFloat(std::string_view key) const {
    auto value = Read(key);
    if (!value || !std::holds_alternative<double>(*value)) return std::nullopt;
    return std::get<double>(*value);
}

std::optional<std::string> KeyValueStore::GetString(std::string_view key) const {
    auto value = Read(key);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::get<std::string>(std::move(*value));
}

bool KeyValueStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

// Only the outermost call opens a transaction in the file; inner ones raise the count, and their
// writes join it.
void KeyValueStore::Begin() {
    if (_depth++ > 0) return;
    _transactionWrites.clear();
    _transactionClear = false;
    _transactionAborted = false;
    // While saving is off no transaction is opened in the file. The writes are collected as after
    // a failure, and End adds them to the held ones.
    _transactionFailed = !_saving;
    _transactionError.clear();
    if (!_transactionFailed && Exec(_db->db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        _transactionError = LastError();
        _transactionFailed = true;
    }
}

// One inner rollback spoils the whole transaction, since the file has only one. An inner commit
// returns true although the outcome is settled at the outermost End.
bool KeyValueStore::End(bool commit) {
    if (!commit) _transactionAborted = true;
    if (--_depth > 0) return commit;
    // SQLite may have rolled back by itself, for instance on a full disk, so the connection is
    // asked whether a transaction is still open.
    const bool open = _db && !sqlite3_get_autocommit(_db->db);
    Held writes = std::move(_transactionWrites);
    _transactionWrites.clear();
    // Taken and cleared in one step, so a backup asked for in a transaction that fails or is
    // rolled back is dropped with it.
    const bool backup = std::exchange(_backupAfterTransaction, false);
    if (_transactionAborted) {
        if (open) Exec(_db->db, "ROLLBACK");
        // A rollback throws the writes away, unlike a failed commit, whose writes are held below.
        return false;
    }
    if (!_transactionFailed && open) {
        if (Exec(_db->db, "COMMIT") == SQLITE_OK) {
            // The cache learns of the writes only after the commit, so a rollback has nothing to
            // undo in it.
            RememberAll(writes, _transactionClear);
            if (backup) Backup();
            return true;
        }
        _transactionError = LastError();
        if (!sqlite3_get_autocommit(_db->db)) Exec(_db->db, "ROLLBACK");
    } else if (open) {
        // Writes made before the failure are taken back, because the complete set is held and
        // applied again later.
        Exec(_db->db, "ROLLBACK");
    }
    // All of it is held together, and goes to the file together on a later retry.
    HoldWrites(std::move(writes), _transactionClear);
    if (_saving) {
        _lastRetry = std::chrono::steady_clock::now();
        SetSaving(false, _transactionError);
    } else {
        MaybeRetry();
    }
    // False means the commit itself did not reach the file. The writes still read back, from the
    // held set or, if the retry above worked, from the cache.
    return false;
}

KeyValueStore::Transaction::Transaction(KeyValueStore& store) : _store(&store) { _store->Begin(); }

KeyValueStore::Transaction::~Transaction() {
    // Leaving the scope without Commit, through an exception for instance, rolls the transaction
    // back.
    if (!_done) _store->End(false);
}

bool KeyValueStore::Transaction::Commit() {
    if (_done) return false;
    // Set before End, so that the destructor does not end the transaction a second time even if
    // End throws.
    _done = true;
    return _store->End(true);
}

// Every backup carries a generation (the file's user version), one above the backup it replaces.
// A database older than its backup (a lower generation), or one holding less than half of its
// values without a wipe, does not replace it in silence: the backup is kept as "<name>.bak.kept"
// and one line says why.
void KeyValueStore::KeepNewerBackup() {
    const auto backup = BackupPath(_file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(backup, ec)) {
        // With no backup to outrank, the generation becomes 1.
        BumpGeneration(0);
        return;
    }
    std::int64_t backupGeneration = 0, backupValues = 0;
    {
        std::string error;
        int code = SQLITE_OK;
        // A backup that does not open counts as generation 0 with no values, so neither test below
        // asks for it to be kept. The connection closes with this block, before the file is
        // copied.
        if (auto old = Connect(false, Uri(backup, "immutable=1"), error, code)) {
            backupGeneration = QueryNumber(old->db, "PRAGMA user_version").value_or(0);
            backupValues = QueryNumber(old->db, "SELECT count(*) FROM kv").value_or(0);
        }
    }
    const std::int64_t generation = QueryNumber(_db->db, "PRAGMA user_version").value_or(0);
    const std::int64_t values = QueryNumber(_db->db, "SELECT count(*) FROM kv").value_or(0);
    std::string why;
    // Age is tested first, then size: 40 values against 100 keep the old backup, since 80 is less
    // than 100, while 50 against 100 do not.
    if (generation < backupGeneration)
        why = fmt::format("the database is older than it (generation {} against {})", generation, backupGeneration);
    else if (values * 2 < backupValues && !_wiped)
        why = fmt::format("the database holds {} values against its {}", values, backupValues);
    if (!why.empty()) {
        const auto kept = std::filesystem::path(backup.string() + ".kept");
        // Failing to keep the old backup is only logged and does not stop its replacement.
        if (CopyAtomically(backup, kept, ec))
            Log::Warning("[KeyValueStore] The backup {} is kept as {} before it is replaced: {}", backup.string(), kept.string(),
                         why);
        else
            Log::Warning("[KeyValueStore] The backup {} is replaced although {} (keeping it failed: {})", backup.string(), why,
                         ec.message());
    } else if (values * 2 < backupValues) {
        Log::Info("[KeyValueStore] The backup {} is replaced by the wiped progress", backup.string());
    }
    // The higher of the two counts, so the new backup outranks the old one even when the database
    // was behind: 3 against 7 gives 8.
    BumpGeneration(std::max(generation, backupGeneration));
}

// The user version is a signed 32-bit field, so the sum is made in 64 bits and capped at its
// maximum.
void KeyValueStore::BumpGeneration(std::int64_t above) {
    Exec(_db->db, fmt::format("PRAGMA user_version = {}", std::min<std::int64_t>(above + 1, INT32_MAX)).c_str());
}

// Copies the open database into a staging file and renames that over the backup, so the earlier
// backup stands until the last step. Inside a transaction it only leaves a mark for End and
// returns false.
bool KeyValueStore::Backup() {
    if (_depth > 0) {
        _backupAfterTransaction = true;
        return false;
    }
    // While saving is off the held values are not in the file, and a backup of it would lack them.
    if (_inMemory || !_saving || !_db || !_writable) return false;
    const auto backup = BackupPath(_file);
    const auto staging = std::filesystem::path(backup.string() + ".tmp");
    std::error_code ec;
    // Has to come before the copy, because it raises the generation that the copy then carries.
    KeepNewerBackup();
    // A staging file left by a crash would otherwise be opened as an existing database.
    std::filesystem::remove(staging, ec);
    sqlite3* target = nullptr;
    int code = sqlite3_open_v2(staging.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK) {
        // The copy is synced and renamed into place as a whole, so its own journal adds nothing.
        Exec(target, "PRAGMA journal_mode=OFF");
        Exec(target, "PRAGMA synchronous=OFF");
        sqlite3_backup* copy = sqlite3_backup_init(target, "main", _db->db, "main");
        if (copy) {
            // The -1 copies all pages in one step. A complete copy ends in SQLITE_DONE, which is
            // turned into success; any other code, such as busy, remains a failure.
            code = sqlite3_backup_step(copy, -1);
            if (code == SQLITE_DONE) code = SQLITE_OK;
            sqlite3_backup_finish(copy);
        } else {
            code = sqlite3_errcode(target);
        }
    }
    // Copied before the close, after which the handle can no longer be asked.
    std::string error = target ? sqlite3_errmsg(target) : sqlite3_errstr(code);
    if (sqlite3_close(target) != SQLITE_OK && code == SQLITE_OK) code = SQLITE_IOERR;
    if (code == SQLITE_OK && !SyncFile(staging)) {
        code = SQLITE_IOERR;
        error = std::strerror(errno);
    }
    if (code == SQLITE_OK) std::filesystem::rename(staging, backup, ec);
    if (code != SQLITE_OK || ec) {
        std::filesystem::remove(staging, ec);
        Log::WarningOnce("KeyValueStore.backup:" + _file.string(),
                         "[KeyValueStore] Could not back up {} ({}); the "
                         "previous backup stays",
                         _file.string(), ec ? ec.message() : Describe(code, error));
        return false;
    }
    SyncFolder(backup);
    return true;
}

} // namespace Engine
