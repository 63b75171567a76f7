// The key-value store on a disk that refuses writes (run with the disk fault library preloaded):
// it never throws, never sets the file aside, reads what is saved, holds what is new, says so
// once, and saves everything once the disk allows.
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace fs = std::filesystem;
using Engine::KeyValueStore;

namespace {

// Drives a KeyValueStore through refused writes by naming a folder and an error in two environment
// variables for as long as a DiskFault lives. A test skips itself unless ShimLoaded finds the
// library, then SaveProgress writes a known state while the disk still works. The fault begins
// either under an open store or just before one opens, and it has ended by the time the file is
// opened again to see what reached the disk. The variables belong to the whole process, so of two
// overlapping faults the first to end would end both.
class DiskFault {
public:
    DiskFault(const fs::path& folder, const char* fault) {
        setenv("BRINDLE_FAULT_DIR", folder.c_str(), 1);
        setenv("BRINDLE_FAULT_ERRNO", fault, 1);
    }
    ~DiskFault() { Clear(); }
    DiskFault(const DiskFault&) = delete;
    DiskFault& operator=(const DiskFault&) = delete;
    static void Clear() {
        unsetenv("BRINDLE_FAULT_DIR");
        unsetenv("BRINDLE_FAULT_ERRNO");
    }
};

bool ShimLoaded() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::string(preload).find("brindle_disk_fault_shim") != std::string::npos;
}

// The store closes on return, so callers start from a finished file. A failed ASSERT_TRUE leaves
// just this helper, and the calling test runs on.
void SaveProgress(const fs::path& file) {
    KeyValueStore store(file);
    store.SetInt("coins", 120);
    store.SetString("UserId", "player-1");
    ASSERT_TRUE(store.Backup());
}

} // namespace

TEST(DiskFaults, AFullDiskMidSessionHoldsWritesAndSavesThemOnceThereIsRoom) {
    if (!ShimLoaded()) GTEST_SKIP() << "needs the disk fault library preloaded";
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    SaveProgress(file);
    std::vector<bool> heard;
    {
        KeyValueStore store(file);
        // The listener holds a reference to heard, which is declared outside the block so that it
        // outlives the store.
        store.SetSavingListener([&](bool saving) { heard.push_back(saving); });
        Engine::LogCapture log;
        {
            DiskFault full(dir.Path(), "ENOSPC");
            store.SetInt("coins", 130);
            // The transaction reports false because nothing reached the disk, yet its values are
            // held: coins reads 0 below, not the 130 set before it.
            EXPECT_FALSE(store.RunInTransaction([&] {
                store.SetInt("coins", 0);
                store.SetInt("gems", 5);
            }));
            store.SetString("note", "held");
            EXPECT_FALSE(store.IsSaving());
            EXPECT_EQ(store.GetInt("coins"), 0);
            EXPECT_EQ(store.GetInt("gems"), 5);
            EXPECT_EQ(store.GetString("UserId"), "player-1");
            EXPECT_FALSE(store.Backup());
            EXPECT_FALSE(store.RetryHeldWrites());
            EXPECT_EQ(log.Count("cannot be saved"), 1);
        }
        // The fault ended with the inner block, so this retry can write.
        EXPECT_TRUE(store.RetryHeldWrites());
        EXPECT_TRUE(store.IsSaving());
        EXPECT_EQ(log.Count("works again"), 1);
    }
    // Several writes were refused but the listener heard one false, then one true on recovery: it
    // is told of changes, not of each failure.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("coins"), 0);
    EXPECT_EQ(store.GetInt("gems"), 5);
    EXPECT_EQ(store.GetString("note"), "held");
}

// A start on a disk that refuses writes keeps the saved progress readable and untouched.
TEST(DiskFaults, AStartOnAFailingDiskReadsTheProgressAndLeavesTheFileAlone) {
    if (!ShimLoaded()) GTEST_SKIP() << "needs the disk fault library preloaded";
    for (const char* fault : {"ENOSPC", "EIO", "EROFS"}) {
        SCOPED_TRACE(fault);
        TestSupport::TempDir dir;
        const auto file = dir.Path() / "prefs.db";
        SaveProgress(file);
        {
            // Declared before the store, the fault meets the opening itself and, as locals are
            // destroyed in reverse order, is still on when the store closes. The held changes are
            // therefore lost, and UserId is back at the next start.
            DiskFault failing(dir.Path(), fault);
            Engine::LogCapture log;
            KeyValueStore store(file);
            EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::NotSaving);
            EXPECT_FALSE(store.IsSaving());
            EXPECT_EQ(store.GetInt("coins"), 120);
            EXPECT_EQ(store.GetString("UserId"), "player-1");
            store.SetInt("coins", 200);
            store.DeleteKey("UserId");
            EXPECT_EQ(store.GetInt("coins"), 200);
            EXPECT_FALSE(store.HasKey("UserId"));

            EXPECT_EQ(log.Count("[KeyValueStore]"), 1);
            EXPECT_EQ(log.Count("is damaged"), 0);
        }
        // Nothing was set aside; the next start opens the same file.
        EXPECT_FALSE(fs::exists(KeyValueStore::DamagedPath(file)));
        Engine::LogCapture log;
        KeyValueStore store(file);
        EXPECT_EQ(store.HowOpened(), KeyValueStore::OpenResult::Opened);
        EXPECT_EQ(store.GetString("UserId"), "player-1");
        EXPECT_EQ(log.Count("[KeyValueStore]"), 0);
    }
}
