#pragma once
// The headless bot: plays runs through the real game states with scripted input on the
// "Player" action map (pull, release, steer), does what the menu and end screens would (play,
// restart), and reports one line a run and a summary.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/run/GameOverInfo.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/types/GameState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Engine {
class InputSystem;
}

namespace Frostmere {

class GameManager;
class RunFunStats;
struct SlingshotLaunchedEvent;
struct LaunchContext;

// Spends what the runs earned between them, as a player would in the menu (the economy offers it).
class IAutoplayShopper {
public:
    virtual ~IAutoplayShopper() = default;
    // What was bought, for the log; empty when nothing was.
    virtual std::string BuyBetweenRuns() = 0;
};

// What else a player does in the menu between runs (claiming tasks); each text is one log line.
class IAutoplayMenuStep {
public:
    virtual ~IAutoplayMenuStep() = default;
    virtual std::vector<std::string> BetweenRuns(int runsDone) = 0;
    // True while what the step started (a switch of level) must end before the next launch.
    virtual bool HoldsTheLaunch() const { return false; }
    // Every frame the bot waits for the menu in another state (a chest on its stage): the step
    // plays that screen as a player would; each text is one log line.
    virtual std::vector<std::string> AwayFromMenu(GameState) { return {}; }
    // Names the step in the line the bot prints when it is held too long.
    virtual std::string Name() const { return "a menu step"; }
};

// The out-of-tickets popup as a player meets it, and the refill it waits for (the interface
// offers it). The popup has no free way to tickets: a player closes it and waits.
class IAutoplayOutOfTickets {
public:
    virtual ~IAutoplayOutOfTickets() = default;
    virtual bool IsShown() const = 0;
    // The popup's OK.
    virtual void Close() = 0;
    // Seconds until the refill next adds tickets; 0 when it is full or does not refill.
    virtual double SecondsToRefill() const = 0;
};

// The bot's own device clock: the game's clock plus the time it waited. Installed for the
// bot's life; the clock it found is put back after.
class AutoplayClock {
public:
    AutoplayClock();
    ~AutoplayClock();
    AutoplayClock(const AutoplayClock&) = delete;
    AutoplayClock& operator=(const AutoplayClock&) = delete;
    void Wait(double seconds) { *_waited += seconds; }
    double Waited() const { return *_waited; }

private:
    std::shared_ptr<double> _waited = std::make_shared<double>(0);
    std::function<DateTime()> _previous;
};

// The level-end screen that credits a stop while the end screen is on (the interface offers it):
// the autoplay presses its Continue as a player would. False when no such screen is running.
class IAutoplayLevelEnd {
public:
    virtual ~IAutoplayLevelEnd() = default;
    virtual bool ContinueLevelEnd() = 0;
};

struct AutoplayResult {
    int level = 0;
    float distance = 0;
    int coins = 0;
    int gems = 0;
    std::string ending; // "stop", "crash", "finish", "off_terrain", "timeout"
    int pickedCoins = 0;   // coin pickups collected during the run
    float airSeconds = 0;  // time in the air over all flights
    int airReward = 0;     // the air-time coins of those flights
    int boosts = 0;
    std::string upgrades; // the levels the run rode with
    float rampAirSeconds = 0; // the flight over the first ramp's or kicker's edge
    bool belowTerrain = false; // the rider was ever under the terrain surface
    std::string train = "none"; // "ran" when the level's train set off in the run, "idle" when it did not
    std::string Line(int run) const;
};

class AutoplayDriver final : public Engine::Component, public Engine::IInjectable {
public:
    struct Options {
        int runs = 1;
        std::uint64_t seed = 0;
        // Each run line, then the summary; quits the runtime when done unless told not to.
        std::function<void(const std::string&)> print;
        bool quitWhenDone = true;
        float maxRunSeconds = 240.0f;
        // Buy the cheapest affordable upgrade in the menu before each run.
        bool buyUpgrades = true;
    };

    void Configure(GameManager& manager, Engine::InputSystem& input, IRunLevel& level, IRunWallet& wallet, Options options);
    // In the game scene: configured with these when the scope injects it.
    void SetUp(Engine::InputSystem& input, Options options, std::unique_ptr<AutoplayClock> clock = nullptr) {
        _input = &input;
        _options = std::move(options);
        _clock = std::move(clock);
    }
    void Inject(Engine::Container& container) override;

    bool Done() const { return _done; }
    const std::vector<AutoplayResult>& Results() const { return _results; }
    // A hash of the run lines and the balances and counters the runs left behind.
    std::uint64_t StateHash() const;
    std::string Summary() const;

    AutoplayDriver();
    ~AutoplayDriver() override;
    void OnDestroy() override;
    void Update() override;

private:
    enum class Phase { WaitMenu, Pulling, OutOfTickets, Riding, Ended };
    void Steer();
    // One walk over the loaded hill at launch: the first ramp's edge and the trains.
    void SurveyHill();
    void WatchRide(double now);
    void Finish(int exitCode = 0);
    // What keeps the bot from pressing play, or empty when nothing does.
    std::string WhatHoldsTheLaunch(GameState state, bool levelReady) const;
    void WaitForTickets(double now);
    void OnSlingshotLaunched(const SlingshotLaunchedEvent& e);
    std::string UpgradeLevels() const;
    // The end screen's collect, when the end screen pays the run.
    void CollectRewards();

    GameManager* _manager = nullptr;
    Engine::InputSystem* _input = nullptr;
    IRunLevel* _level = nullptr;
    IRunWallet* _wallet = nullptr;
    IRunUpgrades* _upgrades = nullptr;
    ITicketMultiplier* _multiplier = nullptr;
    IAutoplayShopper* _shopper = nullptr;
    bool _stepped = false; // the menu steps of this visit have run
    std::vector<IAutoplayMenuStep*> _menuSteps;
    IAutoplayLevelEnd* _levelEnd = nullptr;
    bool _shopped = false;
    int _refusedPulls = 0;
    IAutoplayOutOfTickets* _outOfTickets = nullptr;
    std::unique_ptr<AutoplayClock> _clock;
    bool _launchRefused = false;
    bool _popupClosed = false;
    double _refillCheckAt = 0;
    int _refillWaits = 0;
    double _heldSince = -1;
    std::string _heldBy;
    std::optional<GameOverInfo> _thrown;
    Options _options;
    std::mt19937_64 _random;
    Phase _phase = Phase::WaitMenu;
    double _phaseStart = 0;
    double _nextSteer = 0;
    double _runStart = 0;
    float _pull = 1;
    float _aim = 0;
    int _coinsBefore = 0, _gemsBefore = 0;
    bool _stopped = false, _finish = false, _crashed = false;
    float _stopDistance = 0;
    int _stopLevel = 0;
    Engine::Connection _stopConnection, _crashConnection, _thrownConnection, _launchConnection;
    std::vector<AutoplayResult> _results;
    bool _done = false;
    // Pickups, flights and boosts of the current run; the scripted input fires the booster once.
    std::unique_ptr<RunFunStats> _fun;
    bool _boostFired = false;
    float _rampEdge = 0;
    std::vector<Engine::Ref<Engine::Component>> _trains; // as the launch found them
    bool _flying = false;
    double _flightStart = 0;
    float _flightStartZ = 0;
    float _rampAir = 0;
    bool _belowTerrain = false;
    void FillFun(AutoplayResult& result) const;
    // Whether a train of the loaded levels set off this run ("none" without a railway).
    std::string TrainsRan() const;
};

// Adds the bot to the game scene: it starts once the first level has loaded.

} // namespace Frostmere
