/*
 * Runs the key-value store against real files in temporary folders and reopens them to see what
 * was kept. The helpers make a database whose backup holds "old" while its newest data says "new",
 * so the tag read afterwards tells which source a recovery used. Tests then damage, delete, swap
 * or copy the files, open a store on them, and check the way it opened, the log lines it wrote and
 * whether it still saves. The remaining tests cover transactions, and whether reads from memory
 * match the file.
 */
#include "engine/storage/KeyValueStore.h"

#include "TestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Engine::KeyValueStore;

TEST(KeyValueStore, KeepsEachKindAndSurvivesReopening) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    {
        KeyValueStore store(file);
        store.SetInt("int", -7);
        store.SetFloat("float", 0.25);
        // The explicit length of 8 keeps the zero byte inside the text; built from the pointer
        // alone, the string would end after "a".
        store.SetString("text", std::string("a\0b'\";--", 8));
        store.SetInt("replaced", 1);
        // A key has one value of one kind: writing text over the integer replaces it, so the later
        // integer read finds nothing.
        store.SetString("replaced", "now text");
        store.SetInt("gone", 3);
        store.DeleteKey("gone");
    }
    // The first store was closed at the end of its block, so these values come from the file and
    // not from its memory.
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("int"), -7);
    EXPECT_EQ(store.GetFloat("float"), 0.25);
    EXPECT_EQ(store.GetString("text"), std::string("a\0b'\";--", 8));
    EXPECT_EQ(store.GetString("replaced"), "now text");
    EXPECT_FALSE(store.GetInt("replaced"));
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_TRUE(store.HasKey("int"));
    // A read of another kind is absent, not a conversion.
    EXPECT_FALSE(store.GetString("int"));
    EXPECT_FALSE(store.GetInt("float"));
}

TEST(KeyValueStore, KeysThatLookLikeSqlAreOnlyKeys) {
    TestSupport::TempDir dir;
    KeyValueStore store(dir.Path() / "prefs.db");
    store.SetInt("safe", 1);
    const std::string hostile = "x'); DELETE FROM kv; --";
    store.SetString(hostile, "value");
    // No such key exists, so this must delete nothing; read as SQL, its condition would match
    // every row.
    store.DeleteKey("' OR 1=1 --");
    EXPECT_EQ(store.GetString(hostile), "value");
    EXPECT_EQ(store.GetInt("safe"), 1);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("safe"));
}

namespace {

namespace fs = std::filesystem;

// Two commits: the rows, then the tag.
void Fill(KeyValueStore& store, const std::string& tag) {
    store.RunInTransaction([&] {
        // Each value has 67 characters or more, so the 300 rows take over 20,000 bytes and the
        // damage done later at byte 4096 falls inside the file.
        for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), tag + std::string(64, 'v'));
    });
    store.SetString("tag", tag);
}

// Changes one byte in place. Opening for both reading and writing keeps the rest of the file, and
// XOR with a non-zero value gives a different byte whatever was there before.
void FlipByte(const fs::path& file, std::uintmax_t offset) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    const char c = static_cast<char>(f.get());
    // Reading moved the position one byte on, so it has to be set back before the write.
    f.seekp(static_cast<std::streamoff>(offset));
    f.put(static_cast<char>(c ^ 0x5a));
}

// A closed database holding "new" beside a backup holding "old"; for the journal case, the files
// of a session killed with "new" still in its write-ahead journal.
void MakeDatabase(const fs::path& folder, bool killed) {
    const auto file = folder / "prefs.db";
    if (!killed) {
        // The store closes on return, so the caller gets files that no connection holds. The
        // backup is made between the two fills and so holds "old".
        KeyValueStore store(file);
        Fill(store, "old");
        ASSERT_TRUE(store.Backup());
        Fill(store, "new");
        return;
    }
    const auto live = folder / "live";
    // This store is still open while its files are copied below; closing it first would let its
    // journal be folded into the database, and the copy would no longer look like a killed
    // session.
    KeyValueStore store(live / "prefs.db");
    Fill(store, "old");
    ASSERT_TRUE(store.Backup());
    Fill(store, "new");
    for (const char* suffix : {"", "-wal", "-wal.owner", ".bak"})
        fs::copy_file(live / ("prefs.db" + std::string(suffix)), folder / ("prefs.db" + std::string(suffix)));
}

// One way to spoil the files. The function gets the database path and derives the journal's name
// from it when the journal is the target; the flag picks which kind of database is prepared.
struct Damage {
    const char* name;
    bool killed;
    std::function<void(const fs::path&)> apply;
};

} // namespace

// Every damage is either mended from the backup or named in one line before a fresh start; the
// store that comes up always saves.
TEST(KeyValueStore, DamagedFilesRestoreTheBackupOrSayTheyStartFresh) {
    const std::vector<Damage> damages = {
        {"header byte", false, [](const fs::path& f) { FlipByte(f, 18); }},
        {"page byte", false, [](const fs::path& f) { FlipByte(f, 4096); }},
        {"truncated to 0", false, [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"truncated to half", false, [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"damaged journal", true, [](const fs::path& f) { FlipByte(f.string() + "-wal", 32 + 24 + 100); }},
        {"a folder in its place", false,
         [](const fs::path& f) {
             fs::remove(f);
             // The folder gets a child so that it isn't empty; an empty one could be removed as
             // easily as a file.
             fs::create_directories(f / "inside");
         }},
    };
    for (const auto& damage : damages) {
        // Six damages, with and without a backup, make twelve runs, each in a folder of its own so
        // that nothing set aside in one is found by the next.
        for (const bool withBackup : {true, false}) {
            SCOPED_TRACE(std::string(damage.name) + (withBackup ? ", with a backup" : ", without a backup"));
            TestSupport::TempDir dir;
            MakeDatabase(dir.Path(), damage.killed);
            const auto file = dir.Path() / "prefs.db";
            if (!withBackup) fs::remove(KeyValueStore::BackupPath(file));
            damage.apply(file);

            // Capturing starts after the setup, so lines logged while the files were being made
            // don't count.
            Engine::LogCapture log;
            {
                KeyValueStore store(file);
                // Both counts must be 1: the opening writes a single line, and that line names the
                // damage.
                EXPECT_EQ(log.Count("[KeyValueStore]"), 1);
                EXPECT_EQ(log.Count("is damaged"), 1);
                if (withBackup) {
                    EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::RestoredBackup);
                    EXPECT_TRUE(log.Contains("restored the backup"));
                    // The "new" rows were written after the backup, so going back to it loses
                    // them; the last of the 300 keys shows that the rows came back along with the
                    // tag.
                    EXPECT_EQ(store.GetString("tag"), "old");
                    EXPECT_EQ(store.GetString("key299"), "old" + std::string(64, 'v'));
                } else if (damage.killed) {
                    // The sound part of the journal is kept, and the line says the rest is lost.
                    EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::JournalCutShort);
                    EXPECT_TRUE(log.Contains("later writes are lost"));
                } else {
                    EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::StartedFresh);
                    EXPECT_TRUE(log.Contains("starting fresh"));
                    EXPECT_FALSE(store.HasKey("tag"));
                }
                // Whichever way it recovered, the damaged file is kept under another name rather
                // than deleted.
                EXPECT_TRUE(fs::exists(KeyValueStore::DamagedPath(file)));
                EXPECT_TRUE(store.IsSaving());
                store.SetString("after", "saved");
            }
            // The second opening has to be an ordinary one, which shows that the recovery left a
            // sound file and isn't repeated at each start.
            KeyValueStore again(file);
            EXPECT_EQ(again.GetString("after"), "saved");
            EXPECT_EQ(again.HowOpened(), KeyValueStore::OpenResult::Opened);
        }
    }
}

// The backup outlives what would silently replace it: a deleted database comes back from it, and a
// database older or much emptier than it keeps it aside as "<name>.bak.kept", each with one line.
TEST(KeyValueStore, AMissingOlderOrEmptierDatabaseNeverReplacesItsBackupInSilence) {
    // One way for a database and its backup to stop matching. Either function may be left empty;
    // the line is text expected in the log, and the last flag says whether the old backup must be
    // kept aside.
    struct Case {
        const char* name;
        bool killed;
        std::function<void(const fs::path& file)> before; // applied to the closed files
        std::function<void(KeyValueStore&)> during;        // applied to the opened store before its backup
        const char* line;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"deleted", false, [](const fs::path& f) { fs::remove(f); }, {}, "is missing; restored its backup", false},
        {"deleted, its journal left behind",
         true,
         [](const fs::path& f) { fs::remove(f); },
         {},
         "is missing; restored its backup",
         false},
        {"replaced by a fresh database",
         false,
         [](const fs::path& f) {
             fs::remove(f);
             // The old journal goes too, so that it isn't found beside a database it doesn't
             // belong to, which would be another case with its own log line.
             fs::remove(f.string() + "-wal");
             // This store never made a backup, so its generation is 0, while the backup left
             // beside it is at 1; the expected line names both numbers.
             KeyValueStore fresh(f.parent_path() / "fresh.db");
             fresh.SetString("tag", "fresh");
             fs::copy_file(f.parent_path() / "fresh.db", f);
         },
         {},
         "is older than it (generation 0 against 1)",
         true},
        {"an older copy put back",
         false,
         [](const fs::path& f) {
             const auto old = f.parent_path() / "old.db";
             {
                 KeyValueStore store(f); // closed, its journal is in the file
             }
             // The copy is taken before the next backup, so it stays one generation behind once
             // that backup is made.
             fs::copy_file(f, old);
             {
                 KeyValueStore store(f);
                 ASSERT_TRUE(store.Backup()); // the backup's generation moves past the old copy's
             }
             // The newer database is replaced while the newer backup stays, which is what
             // restoring one file by hand would leave.
             fs::copy_file(old, f, fs::copy_options::overwrite_existing);
         },
         {},
         "is older than it",
         true},
        {"wiped by the player",
         false,
         {},
         [](KeyValueStore& store) { store.DeleteAll(); },
         "replaced by the wiped progress",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const auto file = dir.Path() / "prefs.db";
        MakeDatabase(dir.Path(), c.killed);
        // Calling an empty std::function throws, so each is tested first.
        if (c.before) c.before(file);
        Engine::LogCapture log;
        KeyValueStore store(file);
        if (c.during) c.during(store);
        // The log is checked only after both the opening and this backup, since a case's line may
        // come from either; one line has to cover the two.
        ASSERT_TRUE(store.Backup());
        EXPECT_EQ(log.Count(c.line), 1) << "the line saying why";
        EXPECT_EQ(log.Count("[KeyValueStore]"), 1) << "and no other";
        EXPECT_EQ(fs::exists(KeyValueStore::BackupPath(file).string() + ".kept"), c.kept);
        if (c.kept) {
            // The kept backup is opened under a name of its own, so that the files the store makes
            // beside it don't mix with those under test.
            fs::copy_file(KeyValueStore::BackupPath(file).string() + ".kept", dir.Path() / "kept-copy.db");
            KeyValueStore keptCopy(dir.Path() / "kept-copy.db");
            EXPECT_TRUE(keptCopy.HasKey("key299")) << "the kept backup holds what it held";
        } else if (!c.during) {
            EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::RestoredBackup);
            EXPECT_EQ(store.GetString("tag"), "old") << "the backup's progress, not a fresh start";
            EXPECT_TRUE(store.IsSaving());
        }
    }
}

// A folder the game may not write in is named as such, not by the journal SQLite could not make.
TEST(KeyValueStore, AReadOnlyFolderIsSaidToBeReadOnly) {
    // Permission bits don't hold back the superuser, so the folder would be writable and the test
    // would fail for no reason.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes in read-only folders";
    TestSupport::TempDir dir;
    const auto folder = dir.Path() / "data";
    fs::create_directories(folder);
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    Engine::LogCapture log;
    {
        KeyValueStore store(folder / "prefs.db");
        EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::NotSaving);
        EXPECT_FALSE(store.IsSaving());
    }
    // Write permission comes back once the store is closed, since files can't be removed from a
    // folder without it when the temporary folder is cleared.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(log.Count("is read-only"), 1);
    // The bare system error would send a reader looking for a missing file, when the cause is the
    // folder's permissions.
    EXPECT_EQ(log.Count("No such file or directory"), 0);
}

// A journal is applied only to the database that wrote it: one copied in from another data
// folder, alone or with its owner record, is set aside in one line, and the database keeps saving.
TEST(KeyValueStore, AJournalFromAnotherDataFolderIsSetAsideNotApplied) {
    for (const bool ownerToo : {false, true}) {
        SCOPED_TRACE(ownerToo ? "with its owner record" : "the journal alone");
        TestSupport::TempDir dir;
        // The killed form leaves a journal and its owner record beside the database, and these are
        // what the foreign ones overwrite.
        MakeDatabase(dir.Path(), true);
        const auto file = dir.Path() / "prefs.db";
        {
            KeyValueStore other(dir.Path() / "other" / "prefs.db");
            Fill(other, "foreign");
            // The other store is still open here, so its rows are still in the journal being
            // copied.
            fs::copy_file(dir.Path() / "other" / "prefs.db-wal", file.string() + "-wal", fs::copy_options::overwrite_existing);
            // Alone, the foreign journal disagrees with the owner record left in place. With its
            // own record the two agree with each other, so the mismatch shows only against the
            // database itself.
            if (ownerToo)
                fs::copy_file(KeyValueStore::JournalOwnerPath(dir.Path() / "other" / "prefs.db"),
                              KeyValueStore::JournalOwnerPath(file), fs::copy_options::overwrite_existing);
        }
        Engine::LogCapture log;
        {
            KeyValueStore store(file);
            EXPECT_EQ(log.Count("[KeyValueStore]"), 1);
            EXPECT_TRUE(log.Contains("belongs to another database"));
            // The test asks only that nothing foreign was applied; it doesn't settle which of the
            // database's own values remain.
            EXPECT_NE(store.GetString("tag"), "foreign");
            EXPECT_NE(store.GetString("key0"), "foreign" + std::string(64, 'v'));
            EXPECT_TRUE(fs::exists(KeyValueStore::DamagedPath(file).string() + "-wal"));
            EXPECT_TRUE(store.IsSaving());
            store.SetString("after", "saved");
        }
        // The same capture is still running, so the count below also shows that this second
        // opening added no line.
        KeyValueStore again(file);
        EXPECT_EQ(again.GetString("after"), "saved");
        EXPECT_EQ(log.Count("[KeyValueStore]"), 1);
    }
}

TEST(KeyValueStore, ASoundFileOpensWithoutAWordAndAKilledSessionKeepsItsCommits) {
    TestSupport::TempDir dir;
    // The "new" rows are in the journal of a session that never closed, so reading them shows that
    // the journal was applied, and an undamaged one counts as an ordinary opening.
    MakeDatabase(dir.Path(), true);
    Engine::LogCapture log;
    KeyValueStore store(dir.Path() / "prefs.db");
    EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::Opened);
    EXPECT_EQ(store.GetString("tag"), "new");
    EXPECT_EQ(log.Count("[KeyValueStore]"), 0);
}

// A new file is made with its id and table in one commit before its journal turns to WAL: a first
// session killed right after its first write still keeps it, and the copy opens without a word.
TEST(KeyValueStore, ANewFileKilledAfterItsFirstWriteKeepsIt) {
    TestSupport::TempDir dir;
    const auto live = dir.Path() / "live" / "prefs.db";
    KeyValueStore store(live);
    EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::Created);
    store.SetString("first", "kept");
    // The live store is still open, so the copies are what a kill at this moment would leave. No
    // backup is copied because none was made.
    for (const char* suffix : {"", "-wal", "-wal.owner"})
        fs::copy_file(live.string() + suffix, (dir.Path() / "prefs.db").string() + suffix);
    Engine::LogCapture log;
    KeyValueStore copy(dir.Path() / "prefs.db");
    EXPECT_EQ(copy.HowOpened(), KeyValueStore::OpenResult::Opened);
    EXPECT_EQ(copy.GetString("first"), "kept");
    // The recovered copy must also take new writes, not just give back the old one.
    copy.SetInt("second", 2);
    EXPECT_EQ(copy.GetInt("second"), 2);
    EXPECT_EQ(log.Count("[KeyValueStore]"), 0);
}

// A long session's journal restarts once its pages are in the file; it is still the database's own.
TEST(KeyValueStore, AKilledSessionWhoseJournalRestartedKeepsItsCommits) {
    TestSupport::TempDir dir;
    const auto live = dir.Path() / "live" / "prefs.db";
    KeyValueStore store(live);
    // Returns bytes 16 to 19 of the journal, the first salt in its header. SQLite changes it when
    // it starts the journal over from the beginning, so a different value means a restart has
    // happened.
    const auto salt = [&] {
        std::ifstream in(live.string() + "-wal", std::ios::binary);
        std::string head(20, '\0');
        in.read(head.data(), 20);
        return head.substr(16, 4);
    };
    const std::string first = salt();
    int writes = 0;
    // Each pass writes about 160,000 bytes to make the journal grow until it restarts; the limit
    // of 500 ends the loop if it never does.
    while (salt() == first && writes < 500)
        store.RunInTransaction([&] {
            // Raised before it is stored, so the saved count equals the number of passes and can
            // be compared with it at the end.
            store.SetInt("count", ++writes);
            for (int i = 0; i < 40; ++i)
                store.SetString("page" + std::to_string(i), std::string(4000, static_cast<char>('a' + writes % 26)));
        });
    // Without a restart the rest would only repeat the plain killed-session test.
    ASSERT_NE(salt(), first) << "the journal never restarted";
    // Written after the restart, so this commit is in the journal's new run and is lost if that
    // run isn't recognised.
    store.SetString("tag", "late");
    for (const char* suffix : {"", "-wal", "-wal.owner"})
        fs::copy_file(live.string() + suffix, (dir.Path() / "prefs.db").string() + suffix);
    Engine::LogCapture log;
    KeyValueStore copy(dir.Path() / "prefs.db");
    EXPECT_EQ(copy.GetString("tag"), "late");
    EXPECT_EQ(copy.GetInt("count"), writes);
    EXPECT_EQ(log.Count("[KeyValueStore]"), 0);
}

TEST(KeyValueStore, ATransactionCommitsAllItsWritesOrNone) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    {
        KeyValueStore store(file);
        store.SetInt("coins", 40);
        EXPECT_TRUE(store.RunInTransaction([&] {
            store.SetInt("coins", 0);
            store.SetInt("gems", 5);
            // Reads inside the scope see its writes; a nested scope joins the outer one.
            KeyValueStore::Transaction inner(store);
            store.SetInt("level", 2);
            EXPECT_EQ(store.GetInt("coins"), 0);
            EXPECT_TRUE(inner.Commit());
        }));
        // The exception undoes the scope and is then passed on to the caller, so coins stay at 0
        // and gems at 5, not 99.
        EXPECT_THROW(store.RunInTransaction([&] {
            store.SetInt("coins", 99);
            store.SetInt("gems", 99);
            throw std::runtime_error("the grant failed half-way");
        }),
                     std::runtime_error);
        {
            KeyValueStore::Transaction outer(store);
            store.SetInt("level", 7);
            {
                // A nested scope that ends without a commit spoils the whole transaction: the
                // outer commit returns false and level stays at 2, not 7.
                KeyValueStore::Transaction leftUncommitted(store);
            }
            EXPECT_FALSE(outer.Commit());
        }
        EXPECT_FALSE(store.InTransaction());
    }
    // Reading through a new store checks the file itself, not what the first store remembered.
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("coins"), 0);
    EXPECT_EQ(store.GetInt("gems"), 5);
    EXPECT_EQ(store.GetInt("level"), 2);
}

TEST(KeyValueStore, ABackupAskedForInsideATransactionFollowsItsCommit) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    KeyValueStore store(file);
    store.RunInTransaction([&] {
        store.SetString("tag", "in backup");
        // False here means not made yet, rather than failed: a backup taken now would miss or
        // half-include the open transaction, so it waits for the commit.
        EXPECT_FALSE(store.Backup());
        EXPECT_FALSE(fs::exists(KeyValueStore::BackupPath(file)));
    });
    // The backup is a complete database that opens like any other, and it exists by the time the
    // transaction call returns.
    KeyValueStore copy(KeyValueStore::BackupPath(file));
    EXPECT_EQ(copy.GetString("tag"), "in backup");
}

TEST(KeyValueStore, InMemoryStoreNeedsNoFile) {
    KeyValueStore store(":memory:");
    store.SetInt("x", 1);
    EXPECT_EQ(store.GetInt("x"), 1);
    // There is no file to back up, so this is refused, yet the store still counts as saving
    // because its writes are accepted.
    EXPECT_FALSE(store.Backup());
    EXPECT_TRUE(store.IsSaving());
}

// Reads are served from memory: after every kind of write, committed or not, the store reads
// what a second connection finds in the file.
TEST(KeyValueStore, ReadsFromMemoryAgreeWithTheFileAfterEveryKindOfWrite) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    KeyValueStore store(file);
    // The key "never" is not written by any step, so it checks that absence is remembered
    // correctly too.
    const std::vector<std::string> keys = {"coins", "gems", "tag", "ratio", "never"};
    // Opens a new store on the file after each step, so its answers can't come from the first
    // one's memory. Each key is read as all three kinds, which shows a value left behind under its
    // former kind.
    auto agree = [&](const std::string& step) {
        KeyValueStore fresh(file);
        for (const auto& key : keys) {
            EXPECT_EQ(store.GetInt(key), fresh.GetInt(key)) << step << ": " << key;
            const auto mine = store.GetFloat(key), theirs = fresh.GetFloat(key);
            EXPECT_EQ(mine, theirs) << step << ": " << key;
            if (mine && theirs) {
                // 0.0 and -0.0 compare equal, so the check above can't tell them apart; the sign
                // bit can.
                EXPECT_EQ(std::signbit(*mine), std::signbit(*theirs)) << step << ": " << key;
            }
            EXPECT_EQ(store.GetString(key), fresh.GetString(key)) << step << ": " << key;
            EXPECT_EQ(store.HasKey(key), fresh.HasKey(key)) << step << ": " << key;
        }
    };
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"first reads of absent keys", [] {}},
        {"plain writes",
         [&] {
             store.SetInt("coins", 40);
             store.SetString("tag", "a");
         }},
        {"a key changes its kind",
         [&] {
             store.SetString("coins", "forty");
             store.SetInt("coins", 41);
         }},
        {"a rolled-back scope",
         [&] {
             // The scope ends with the step and without a commit, so all three changes must be
             // gone from memory as well before the comparison.
             KeyValueStore::Transaction t(store);
             store.SetInt("coins", 99);
             store.DeleteKey("tag");
             store.SetInt("gems", 3);
         }},
        {"a committed scope",
         [&] {
             store.RunInTransaction([&] {
                 store.SetInt("gems", 5);
                 store.DeleteKey("tag");
             });
         }},
        {"a wipe inside a scope with a write after it",
         [&] {
             store.RunInTransaction([&] {
                 // Order matters: the wipe clears what came before it but not the later write, so
                 // gems at 6 is the only key left.
                 store.DeleteAll();
                 store.SetInt("gems", 6);
             });
         }},
        {"a rolled-back wipe",
         [&] {
             KeyValueStore::Transaction t(store);
             store.DeleteAll();
         }},
        {"a wipe",
         [&] {
             store.SetString("tag", "b");
             store.DeleteAll();
         }},
        {"writes after the wipe", [&] { store.SetInt("coins", 7); }},
        // A write of what the file already holds may be skipped, and only that.
        {"the same values again",
         [&] {
             store.SetInt("coins", 7);
             store.DeleteKey("never");
         }},
        {"a rolled-back scope's value written for real",
         [&] {
             {
                 // The file still holds 7 after this rollback. If memory kept the 8, the next
                 // write would look like a repeat, be skipped, and leave 7 in the file.
                 KeyValueStore::Transaction t(store);
                 store.SetInt("coins", 8);
             }
             store.SetInt("coins", 8);
         }},
        {"negative zero over zero",
         [&] {
             store.SetFloat("ratio", 0.0);
             // Judged by ==, this write would repeat the last one; skipping it would lose the
             // sign.
             store.SetFloat("ratio", -0.0);
         }},
    };
    // The steps share one store and run in order, each starting from what the one before left, so
    // moving or removing one changes what later ones test.
    for (const auto& [name, step] : steps) {
        step();
        agree(name);
    }
}
