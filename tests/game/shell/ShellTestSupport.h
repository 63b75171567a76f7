#pragma once
// A fresh key-value store and saves folder per test, a device clock the test moves by hand, and
// the test's own timers.
#include "engine/storage/KeyValueStore.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/TimerService.h"
#include "game/shell/timers/TimersManager.h"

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

// The timers a test's game runs on: made (and loaded from the saves folder) on first use, and
// dropped without a save, as a process end would leave them.
class TestTimers {
public:
    Frostmere::TimersManager& operator*() { return *Shared(); }
    Frostmere::TimersManager* operator->() { return Shared().get(); }
    const std::shared_ptr<Frostmere::TimersManager>& Shared() {
        if (!_timers) _timers = std::make_shared<Frostmere::TimersManager>();
        return _timers;
    }
    void Drop() { _timers.reset(); }
    // The container's face of them, which follows them across a drop: a service held over a
    // restart reads the timers the new session loaded.
    Frostmere::ITimerService& Service() { return _service; }

private:
    class Following final : public Frostmere::ITimerService {
    public:
        explicit Following(TestTimers& owner) : _owner(owner) {}
        bool TryGetSecondsRemaining(const std::string& key, float& seconds) override {
            return Now().TryGetSecondsRemaining(key, seconds);
        }
        bool Exists(const std::string& key) override { return Now().Exists(key); }
        void Start(const std::string& key, float seconds) override { Now().Start(key, seconds); }
        void AddTime(const std::string& key, float seconds) override { Now().AddTime(key, seconds); }
        void Remove(const std::string& key) override { Now().Remove(key); }
        void Save() override { Now().Save(); }

    private:
        Frostmere::TimerService Now() { return Frostmere::TimerService(*_owner); }
        TestTimers& _owner;
    };

    std::shared_ptr<Frostmere::TimersManager> _timers;
    Following _service{*this};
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
