#pragma once
// The game's analytics as the features reach them through the container: the four writers, there
// from the facade's initialise step on, and whether a run descriptor is set so events may go out.
namespace Frostmere::Analytics {

class LevelAnalytics;
class EconomyAnalytics;
class AdAnalytics;
class MetaAnalytics;

class IGameAnalytics {
public:
    virtual ~IGameAnalytics() = default;
    // A provider is set and has a run descriptor. Waiters check it once per frame.
    virtual bool IsReady() const = 0;
    // The writers; calling one before the facade's initialise step is a caller error (throws).
    virtual LevelAnalytics& Level() = 0;
    virtual EconomyAnalytics& Economy() = 0;
    virtual AdAnalytics& AD() = 0;
    virtual MetaAnalytics& Meta() = 0;
    virtual EconomyAnalytics* EconomyOrNull() = 0;
    virtual MetaAnalytics* MetaOrNull() = 0;
};

// The scene's facade for what outlives the scene (the currencies' refill gate): the analytics
// feature keeps one, the facade sits in it while it lives.
struct LiveAnalytics {
    const IGameAnalytics* current = nullptr;
    bool IsReady() const { return current && current->IsReady(); }
};

} // namespace Frostmere::Analytics
