/*
 * Declares the play time queries as an interface, and the service that answers them. The start,
 * tick and dispose hooks come from the engine's entry point interfaces, while the focus and quit
 * calls are plain methods that have to be forwarded to it.
 */
#pragma once
// Total play time in "user_total_playtime": saved every minute of game time, on focus loss, on
// quit and when disposed.
#include "engine/di/EntryPoints.h"

#include <cstdint>

namespace Engine {
class Time;
}

namespace Frostmere {

class IPlaytimeService {
public:
    virtual ~IPlaytimeService() = default;
    virtual float TotalPlaytime() const = 0;
    virtual float SessionPlaytime() const = 0;
};

class PlaytimeService : public IPlaytimeService, public Engine::IStartable, public Engine::ITickable, public Engine::IDisposable {
public:
    static constexpr const char* Key = "user_total_playtime";
    static constexpr double AutoSaveSeconds = 60;

    explicit PlaytimeService(const Engine::Time& time, bool verboseLogs = false);

    void Start() override;
    void Tick() override;
    void OnApplicationFocus(bool hasFocus);
    void OnApplicationQuit() { Save(); }
    void Dispose() override;

    float TotalPlaytime() const override;
    float SessionPlaytime() const override;

private:
    void Save();
    const Engine::Time& _time;
    bool _verbose;
    bool _running = false;
    float _loaded = 0;
    // Unscaled clock reading up to which _loaded is already counted; Start sets it and Save moves
    // it on.
    double _startMark = 0;
    double _nextAutoSave = 0;
};

} // namespace Frostmere
