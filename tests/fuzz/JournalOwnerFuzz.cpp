// The key-value store's check that a journal belongs to its database: whatever the owner record
// and the journal's header hold, the store opens, reads and saves, and never applies a journal it
// cannot vouch for in a way that breaks the file.
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "FuzzScratch.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A session that is never closed: its database, journal and owner record are a killed session's.
struct Live {
    fs::path folder = ScratchFolder() / ("brindle-fuzz-journal-" + std::to_string(getpid()));
    std::unique_ptr<Engine::KeyValueStore> store;
    Live() {
        fs::create_directories(folder / "live");
        store = std::make_unique<Engine::KeyValueStore>(folder / "live" / "prefs.db");
        for (int i = 0; i < 40; ++i) store->SetString("key" + std::to_string(i), std::string(200, 'v'));
    }
};

Live& Session() {
    static Live* live = new Live();
    return *live;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetConsole(false);
    Live& live = Session();
    const fs::path target = live.folder / "copy" / "prefs.db";
    std::error_code ec;
    fs::remove_all(target.parent_path(), ec);
    fs::create_directories(target.parent_path(), ec);
    for (const char* suffix : {"", "-wal"})
        fs::copy_file(live.folder / "live" / ("prefs.db" + std::string(suffix)), target.string() + suffix, ec);
    // The first bytes, when there are enough, overwrite the journal's salts; the rest is the owner record.
    std::size_t used = 0;
    if (size >= 8) {
        std::fstream wal(target.string() + "-wal", std::ios::in | std::ios::out | std::ios::binary);
        wal.seekp(16);
        wal.write(reinterpret_cast<const char*>(data), 8);
        used = 8;
    }
    std::ofstream(Engine::KeyValueStore::JournalOwnerPath(target), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + used), static_cast<std::streamsize>(size - used));
    {
        Engine::KeyValueStore store(target);
        (void)store.GetString("key0");
        store.SetString("after", "saved");
    }
    Engine::KeyValueStore again(target);
    if (again.GetString("after") != "saved") __builtin_trap();
    return 0;
}
