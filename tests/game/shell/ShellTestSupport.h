#pragma once
// A fresh key-value store and saves folder per test, and a device clock the test moves by hand.
#include "engine/storage/KeyValueStore.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"

#include "TestSupport.h"

#include <memory>

namespace ShellTest {

class TempStorage {
public:
    TempStorage() { Open(); }
    ~TempStorage() { Frostmere::LocalStorage::SetStore(nullptr); }
    TempStorage(const TempStorage&) = delete;
    TempStorage& operator=(const TempStorage&) = delete;

    // Closes and reopens the database, as a restart of the game would.
    void Reopen() {
        Frostmere::LocalStorage::SetStore(nullptr);
        Open();
    }
    const std::filesystem::path& Path() const { return _dir.Path(); }

private:
    void Open() {
        Frostmere::LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(_dir.Path() / "prefs.db"));
        Frostmere::Binary::SetDefaultPath(_dir.Path() / "saves");
    }
    TestSupport::TempDir _dir;
};

// Holds the device clock at a chosen UTC instant until destroyed.
class FakeClock {
public:
    explicit FakeClock(Frostmere::DateTime utc) : _now(utc) {
        Frostmere::DeviceClock::SetSource([this] { return _now; });
    }
    ~FakeClock() { Frostmere::DeviceClock::SetSource({}); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    void Advance(double seconds) { _now = _now.AddSeconds(seconds); }
    Frostmere::DateTime Now() const { return _now; }

private:
    Frostmere::DateTime _now;
};

} // namespace ShellTest
