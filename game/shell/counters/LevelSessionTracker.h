/*
 * Separates the reading of the counts, a small interface with two queries, from the class that
 * also writes them when it is started.
 */
#pragma once
// Sessions started on each overall level number: "level_session_count_" + number.
#include "game/shell/counters/ILevelsProgressionTracker.h"

#include "engine/di/EntryPoints.h"

namespace Frostmere {

class ILevelSessionTracker {
public:
    virtual ~ILevelSessionTracker() = default;
    virtual int GetSessionsOnLevel(int levelNumber) const = 0;
    virtual int GetSessionsFromLevel(int fromLevel) const = 0;
};

class LevelSessionTracker : public ILevelSessionTracker, public Engine::IStartable {
public:
    static constexpr const char* KeyPrefix = "level_session_count_";
    explicit LevelSessionTracker(const ILevelsProgressionTracker& levels) : _levels(levels) {}
    void Start() override;
    int GetSessionsOnLevel(int levelNumber) const override;
    int GetSessionsFromLevel(int fromLevel) const override;

private:
    // Held by reference, so the progression tracker must outlive this object; the level number is
    // never cached here.
    const ILevelsProgressionTracker& _levels;
};

} // namespace Frostmere
