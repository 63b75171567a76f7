/*
 * Plays the game by itself through scripted input until the requested number of runs is done, and
 * records a result for each. Update is a state machine that goes from the menu to the pull, the
 * ride and the end and back to the menu, with a side path for missing tickets. Event handlers only
 * store what happened, and Update acts on it in a later pass. Inject connects the driver to the
 * game and needs the input system to be set already. Finish stops the machine for good and prints
 * the totals.
 */
#include "game/run/AutoplayDriver.h"

#include "engine/di/Container.h"
#include "game/run/RunFeature.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "game/run/GameManager.h"
#include "game/run/RunFun.h"
#include "game/run/player/PlayerController.h"
#include "game/world/Boosters.h"
#include "game/world/trains/Train.h"

#include "engine/physics/MeshCollider.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include "engine/di/Container.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Frostmere {

namespace {
constexpr const char* MoveAction = "Player/Move";
constexpr const char* BoostAction = "Player/Boost";
// Deeper than a sled sinks into the snow at a hard landing.
constexpr float BelowTerrainTolerance = 0.25f;
// Longer than any level switch, showcase or advert keeps the menu from its play button.
constexpr double HeldLimitSeconds = 120.0;
// Waits for the refill that bring no ticket before the bot gives up.
constexpr int RefillWaitLimit = 10;

// One FNV-1a pass: each byte is mixed in by xor before the multiplication. The incoming hash is
// the starting value, so calls can be chained and their order matters. The unsigned char keeps
// bytes above 127 from being sign-extended.
std::uint64_t Fnv(std::uint64_t hash, const std::string& text) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}
} // namespace

// StateHash hashes this text as well, so a change of wording or precision changes the hash.
// Distances that round to the same tenth look equal there.
std::string AutoplayResult::Line(int run) const {
    return fmt::format("run {}: level {}, distance {:.1f} m, coins {}, gems {}, ended {}, picked {} coins, air {:.1f} s "
                       "(+{} coins), boosts {}, upgrades {}, ramp air {:.1f} s, below terrain {}, train {}",
                       run, level, distance, coins, gems, ending, pickedCoins, airSeconds, airReward, boosts, upgrades,
                       rampAirSeconds, belowTerrain ? "yes" : "no", train);
}

// Installs a time source that runs ahead of the previous one by the seconds waited so far. The
// lambda takes copies of both members and does not use this object. Without a previous source it
// builds on the system's UTC time.
AutoplayClock::AutoplayClock() : _previous(DeviceClock::CurrentSource()) {
    DeviceClock::SetSource([previous = _previous, waited = _waited] {
        return (previous ? previous() : DeviceClock::SystemUtcNow()).AddSeconds(*waited);
    });
}

// Puts the earlier source back. Clocks that overlap must end in reverse order, or the later one
// would bring back the source of one already gone.
AutoplayClock::~AutoplayClock() { DeviceClock::SetSource(_previous); }

AutoplayDriver::AutoplayDriver() : _fun(std::make_unique<RunFunStats>()) {}
// Defined here because deleting through the unique_ptr needs the complete RunFunStats type.
AutoplayDriver::~AutoplayDriver() = default;

// Has to run before the next pull begins, since the menu phase resets these counters for the new
// ride.
void AutoplayDriver::FillFun(AutoplayResult& result) const {
    result.pickedCoins = _fun->coinsPicked;
    result.airSeconds = _fun->airSeconds;
    result.airReward = _fun->airReward;
    result.boosts = _fun->boosts;
    result.rampAirSeconds = _rampAir;
    result.belowTerrain = _belowTerrain;
    result.train = TrainsRan();
}

// One launched train is enough for "ran". "idle" means that trains are there but none was
// launched, and "none" that no reference leads to a train any more.
std::string AutoplayDriver::TrainsRan() const {
    namespace Train = Runtime::Features::LevelsDesign::Train;
    bool any = false;
    for (const auto& ref : _trains) {
        auto* train = static_cast<Train::TrainController*>(ref.Get());
        if (!train) continue;
        if (train->LaunchedThisRun()) return "ran";
        any = true;
    }
    return any ? "idle" : "none";
}

// The launch edge of the first ramp or kicker on the hill (the far end of its surface), and the
// hill's trains, found in one walk over every object of the loaded scenes.
void AutoplayDriver::SurveyHill() {
    namespace Train = Runtime::Features::LevelsDesign::Train;
    // Stays infinite on a hill without a ramp. No landing lies beyond infinity, so WatchRide then
    // records no ramp air.
    float edge = std::numeric_limits<float>::infinity();
    _trains.clear();
    // A lambda cannot name itself, so it receives itself as the first argument to walk down the
    // children.
    auto visit = [&](auto& self, const Engine::GameObject& object) -> void {
        for (const auto& component : object.Components()) {
            // Both classes are final: a type check answers as a cast would, without walking
            // every component's bases (a hill has thousands).
            static_assert(std::is_final_v<Train::TrainController> && std::is_final_v<RampBooster>);
            const Engine::Component& c = *component;
            const std::type_info& type = typeid(c);
            if (type == typeid(Train::TrainController)) {
                _trains.emplace_back(static_cast<Train::TrainController*>(component.get()));
                continue;
            }
            if (type != typeid(RampBooster)) continue;
            const auto* booster = static_cast<const RampBooster*>(component.get());
            // The booster sits below the ramp: the surface is the mesh collider of its parent
            // object. A booster without such a parent or mesh is passed over.
            Engine::GameObject* ramp = booster->GetGameObject().Parent();
            auto* surface = ramp ? ramp->GetComponent<Engine::MeshCollider>() : nullptr;
            if (!surface || !surface->Mesh()) continue;
            float far = -std::numeric_limits<float>::infinity();
            for (const auto& v : surface->Mesh()->vertices) far = std::max(far, ramp->GetTransform().TransformPoint(v).z);
            // The largest world z of a surface is its far end, and the smallest of those belongs
            // to the first ramp: ends at 40 and 90 give 40.
            edge = std::min(edge, far);
        }
        for (const auto& child : object.Children()) self(self, *child);
    };
    auto& scenes = GetRuntime().Scenes();
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i)
        for (const auto& root : scenes.SceneAt(i).RootObjects()) visit(visit, *root);
    _rampEdge = edge;
}

// The flight over the first ramp's edge, and whether the rider ever sank under the hill.
void AutoplayDriver::WatchRide(double now) {
    // Compares the grounded state with the last pass to find takeoff and landing. The depth is
    // checked in the air as well as on the ground, and one hit marks the whole run.
    PlayerController* player = _manager->GetPlayerController();
    if (!player) return;
    const Engine::Vector3 p = player->GetPosition();
    if (_manager->DepthBelowTerrain(p) > BelowTerrainTolerance) _belowTerrain = true;
    const bool grounded = player->IsGrounded();
    if (!grounded && !_flying) {
        _flying = true;
        _flightStart = now;
        _flightStartZ = p.z;
    } else if (grounded && _flying) {
        _flying = false;
        // Counts the first flight that starts before the edge and lands beyond it. With the edge
        // at 40, a flight from 39.8 to 55 counts, one from 41 does not. The half unit allows for a
        // takeoff noticed only on the pass after the edge was crossed.
        if (_flightStartZ <= _rampEdge + 0.5f && p.z > _rampEdge && _rampAir == 0)
            _rampAir = static_cast<float>(now - _flightStart);
    }
}

void AutoplayDriver::Inject(Engine::Container& container) {
    // Dereferences _input, so it must be set before injection. Configure takes the options by
    // value, which is why the member can be passed here and moved back into itself.
    Configure(container.Resolve<GameManager>(), *_input, container.Resolve<IRunLevel>(), container.Resolve<IRunWallet>(),
              _options);
    _upgrades = &container.Resolve<IRunUpgrades>();
    _multiplier = &container.Resolve<ITicketMultiplier>();
    // The economy is not in every build of the run: without it the bot only plays.
    _shopper = container.TryResolve<IAutoplayShopper>();
    _menuSteps = container.ResolveAll<IAutoplayMenuStep>();
    // Optional: a scene without the interface has no level-end screen to press.
    _levelEnd = container.TryResolve<IAutoplayLevelEnd>();
    // Optional as well: without the interface a refused launch has no popup to close.
    _outOfTickets = container.TryResolve<IAutoplayOutOfTickets>();
}

// Part of each result line. "none" stands for a driver without the upgrades interface.
std::string AutoplayDriver::UpgradeLevels() const {
    if (!_upgrades) return "none";
    IRunUpgrades& u = *_upgrades;
    return fmt::format("slingshot {} sled {} income {} rocket {}", u.Level(UpgradeType::Slingshot), u.Level(UpgradeType::Sled),
                       u.Level(UpgradeType::Income), u.Level(UpgradeType::Booster));
}

// Pays out the run's reward in place of a player at the end screen. Without thrown coins, a wallet
// or an enabled end screen nothing is paid here.
void AutoplayDriver::CollectRewards() {
    auto thrown = std::move(_thrown);
    // A moved-from optional still holds a value, so it is emptied by hand. A second call then
    // finds nothing and cannot pay the same run twice.
    _thrown.reset();
    if (!thrown || !_wallet || !_multiplier || !_multiplier->IsEndScreenEnabled()) return;
    // When the level-end screen takes the press, the bot adds nothing itself, or the reward would
    // be counted twice.
    if (_levelEnd && _levelEnd->ContinueLevelEnd()) return;
    IRunCurrency& income = _wallet->IncomeCurrency() ? *_wallet->IncomeCurrency() : _wallet->Coins();
    // The air reward is rounded to the nearest whole coin, halves to the even one in the default
    // rounding mode: 30 + 10 + 12.5 gives 52.
    const int coins = thrown->CoinsCount + thrown->MultiplierBonusCoins + static_cast<int>(std::nearbyint(thrown->AirTimeReward));
    if (coins > 0) income.AddValue(coins, false);
    if (const int gems = thrown->GemsCount + thrown->MultiplierBonusGems; gems > 0) _wallet->Gems().AddValue(gems, false);
}

// Seeds the generator that later supplies pull, aim and steering, and connects to the game's
// events. Without a player there are no stop or crash events, and a ride then ends by the game
// state or the time limit.
void AutoplayDriver::Configure(GameManager& manager, Engine::InputSystem& input, IRunLevel& level, IRunWallet& wallet,
                               Options options) {
    _manager = &manager;
    _input = &input;
    _level = &level;
    _wallet = &wallet;
    _options = std::move(options);
    _random.seed(_options.seed);
    if (auto* player = manager.GetPlayerController()) {
        _stopConnection = player->OnStopped.Add([this](bool finish) {
            _stopped = true;
            _finish = finish;
            // The score is taken at the moment of the stop, because the result is written a second
            // later.
            _stopDistance = _manager->Score();
        });
        _crashConnection = player->OnCrashed.Add([this] { _crashed = true; });
    }
    _thrownConnection = manager.OnCoinsThrown.Add([this](const GameOverInfo& info) { _thrown = info; });
    _launchConnection = EventBus<SlingshotLaunchedEvent>::Register(this, &AutoplayDriver::OnSlingshotLaunched);
}

void AutoplayDriver::OnSlingshotLaunched(const SlingshotLaunchedEvent& e) {
    // Only refusals matter here; a launch that worked is seen in Update as the Play state.
    if (!e.isSuccess) _launchRefused = true;
}

// The handlers hold a plain pointer to this driver, so they are disconnected before it goes away.
void AutoplayDriver::OnDestroy() {
    _launchConnection.Release();
    _thrownConnection.Release();
    _stopConnection.Release();
    _crashConnection.Release();
}

void AutoplayDriver::Steer() {
    PlayerController* player = _manager->GetPlayerController();
    if (!player) return;
    // A player who weaves a little and keeps to the middle of the hill.
    std::uniform_real_distribution<float> weave(-0.5f, 0.5f);
    const float x = player->GetPosition().x;
    // A random push of up to 0.5 either way, less a pull to the middle that grows with the offset.
    // At x = 6 the range is -1 to 0, and at x = 18 the clamp makes it a full -1.
    const float steer = std::clamp(weave(_random) - x / 12.0f, -1.0f, 1.0f);
    _input->Scripted().Set(MoveAction, {steer, 0.0f});
}

// Reads the state and the level once at the top; the branches below work with these values unless
// they ask the manager again. Times are game seconds, so the limits follow the simulation and not
// the wall clock.
void AutoplayDriver::Update() {
    if (!_manager || !_input || _done) return;
    const double now = GetTime().GameSeconds();
    const GameState state = _manager->GetGameState();
    const bool levelReady = _level && _level->HasLoadedLevel();
    switch (_phase) {
    case Phase::WaitMenu: {
        // A negative value means that the wait has not been timed yet. The limit covers the whole
        // stay in this phase, while _phaseStart below restarts whenever something holds the menu.
        if (_heldSince < 0) _heldSince = now;
        if (now - _heldSince > HeldLimitSeconds) {
            // Whatever keeps the menu from its play button, the bot does not sit there for ever.
            if (_options.print)
                _options.print(fmt::format("  held in the menu for {:.0f} s by {}; stopping", now - _heldSince,
                                           WhatHoldsTheLaunch(state, levelReady)));
            Finish(1);
            break;
        }
        if (state != GameState::Menu || !levelReady) {
            for (IAutoplayMenuStep* step : _menuSteps)
                for (const std::string& line : step->AwayFromMenu(state))
                    if (_options.print) _options.print("  " + line);
            // Pushed forward while the menu is not ready, so the half second below counts from the
            // first pass on which it is.
            _phaseStart = now;
            break;
        }
        if (now - _phaseStart < 0.5) break;
        // The flag allows one purchase per menu visit. This phase can come through here many times
        // while a showcase or a step holds the launch.
        if (_options.buyUpgrades && _shopper && !_shopped) {
            _shopped = true;
            const std::string bought = _shopper->BuyBetweenRuns();
            if (!bought.empty() && _options.print) _options.print("  menu: " + bought);
        }
        // Once per visit as well, for the same reason as the purchase. The steps get the number of
        // runs finished so far, 0 before the first.
        if (!_stepped) {
            _stepped = true;
            for (IAutoplayMenuStep* step : _menuSteps)
                for (const std::string& line : step->BetweenRuns(static_cast<int>(_results.size())))
                    if (_options.print) _options.print("  " + line);
        }
        // A purchase may have started the upgrade showcase, which returns to the menu by itself.
        if (_manager->GetGameState() != GameState::Menu ||
            std::any_of(_menuSteps.begin(), _menuSteps.end(), [](const IAutoplayMenuStep* s) { return s->HoldsTheLaunch(); })) {
            // The state was read again because the purchase or a step above may have changed it.
            // The half second starts over once the menu is back.
            _phaseStart = now;
            break;
        }
        // The main menu's play button.
        _shopped = false;
        _stepped = false;
        _manager->SetState(GameState::Slingshot, false);
        _phase = Phase::Pulling;
        _phaseStart = now;
        _heldSince = -1;
        _launchRefused = false;
        {
            std::uniform_real_distribution<float> pull(0.8f, 1.0f), aim(-0.2f, 0.2f);
            _pull = pull(_random);
            _aim = aim(_random);
        }
        // Taken after the purchases, so what the upgrades cost does not lower the gains of the
        // coming run.
        _coinsBefore = _wallet ? _wallet->Coins().Value() : 0;
        _gemsBefore = _wallet ? _wallet->Gems().Value() : 0;
        // What the last run left behind must be gone before the launch, or a stale stop would end
        // the new ride on its first pass.
        _stopped = _finish = _crashed = false;
        _thrown.reset();
        _fun->Reset();
        _boostFired = false;
        _rampAir = 0;
        _flying = false;
        _belowTerrain = false;
        break;
    }
    case Phase::Pulling: {
        const double t = now - _phaseStart;
        // Reaching Play is the proof that the launch worked, so this comes before any further pull
        // and clears the count of failed ones.
        if (state == GameState::Play) {
            _refusedPulls = 0;
            _phase = Phase::Riding;
            _runStart = now;
            _nextSteer = now + 0.5;
            // The index starts at 0, so index 4 is level 5. Kept from the launch, so the result
            // names the level that was ridden even if the index has moved on by the end.
            _stopLevel = _level ? _level->OverallLevelIndex() + 1 : 1;
            SurveyHill();
            break;
        }
        // Half the aim and 40% of the pull for 0.3 s, then the full values until 0.8 s. A pull of
        // 0.9 with an aim of 0.1 sends (0.05, -0.36) and then (0.1, -0.9).
        if (t < 0.3) _input->Scripted().Set(MoveAction, {_aim * 0.5f, -_pull * 0.4f});
        else if (t < 0.8) _input->Scripted().Set(MoveAction, {_aim, -_pull});
        else _input->Scripted().Release(MoveAction); // letting go launches
        // Waiting for tickets needs a clock that can be moved on. Without one a refused launch
        // falls through to the retries below.
        if (_launchRefused && _clock) {
            // Too few tickets: the popup follows, and a player closes it and waits for the refill.
            _input->Scripted().Release(MoveAction);
            _phase = Phase::OutOfTickets;
            _phaseStart = now;
            _popupClosed = false;
            _refillWaits = 0;
            break;
        }
        if (t > 3.0) {
            // A launch that did not happen: pull again, a few times.
            _phaseStart = now;
            // Each try lasts 3 s, so the bot gives up after about 15 s without a launch. Pulling
            // again happens by itself, as the restarted phase time leads back to the first step of
            // the pull.
            if (++_refusedPulls >= 5) {
                _input->Scripted().Release(MoveAction);
                if (_options.print)
                    _options.print(_launchRefused ? "  launch refused five times (out of tickets); stopping"
                                                  : "  the slingshot did not launch five times; stopping");
                Finish(1);
            }
        }
        break;
    }
    case Phase::OutOfTickets: WaitForTickets(now); break;
    case Phase::Riding:
        // Runs before the check for the end, so a landing on the last pass of the ride still
        // counts.
        WatchRide(now);
        // Either sign is enough: the player's stop event or the game over state.
        if (_stopped || state == GameState::GameOver) {
            _input->Scripted().Release(MoveAction);
            _phase = Phase::Ended;
            _phaseStart = now;
            break;
        }
        if (now - _runStart > _options.maxRunSeconds) {
            _input->Scripted().Release(MoveAction);
            // A timed-out run is put down with 0 coins and gems, and no reward is collected for
            // it. The counters and upgrades are read before the restart below.
            _results.push_back({_stopLevel, _manager->Score(), 0, 0, "timeout", 0, 0, 0, 0, {}});
            FillFun(_results.back());
            _results.back().upgrades = UpgradeLevels();
            if (_options.print) _options.print(_results.back().Line(static_cast<int>(_results.size())));
            _manager->Restart(true, true);
            _phase = Phase::WaitMenu;
            _phaseStart = now;
            _heldSince = now;
            // Timed-out runs count towards the requested number, so a bot that gets stuck on each
            // ride still comes to an end.
            if (static_cast<int>(_results.size()) >= _options.runs) Finish();
            break;
        }
        if (now >= _nextSteer) {
            // One boost a run, once the sled is well under way; the press is let go a steer later.
            if (!_boostFired && now - _runStart > 2.0) {
                // Stays false while SetButton returns false, so the press is tried again at the
                // next steer.
                _boostFired = _input->Scripted().SetButton(BoostAction, true);
            } else {
                _input->Scripted().Release(BoostAction);
            }
            Steer();
            _nextSteer = now + 0.4;
        }
        break;
    case Phase::Ended: {
        // _thrown is read only after this second, so coins thrown during it are still paid out.
        if (now - _phaseStart < 1.0) break;
        // Must come before the balances are read, since the gains are the difference in the
        // wallet: 120 coins at the launch and 175 now give 55.
        CollectRewards();
        AutoplayResult r;
        r.upgrades = UpgradeLevels();
        r.level = _stopLevel;
        r.distance = _stopDistance;
        r.coins = (_wallet ? _wallet->Coins().Value() : 0) - _coinsBefore;
        r.gems = (_wallet ? _wallet->Gems().Value() : 0) - _gemsBefore;
        FillFun(r);
        // The first match wins: a finish hides a crash, and leaving the terrain hides one too.
        r.ending = _finish ? "finish" : (_manager->LostOffTerrain() ? "off_terrain" : (_crashed ? "crash" : "stop"));
        _results.push_back(r);
        if (_options.print) _options.print(r.Line(static_cast<int>(_results.size())));
        // The end screen's restart.
        _manager->Restart(false, false);
        _phase = Phase::WaitMenu;
        _phaseStart = now;
        // Starts the menu's time limit anew, so each visit gets the full allowance.
        _heldSince = now;
        if (static_cast<int>(_results.size()) >= _options.runs) Finish();
        break;
    }
    }
}

// Called on each pass while tickets are missing. It first deals with the popup, then looks at the
// balance, and moves the clock on only when the balance is still empty and the last wait has had
// time to work. The phase is entered only with a clock, so none is checked for here.
void AutoplayDriver::WaitForTickets(double now) {
    if (!_popupClosed) {
        // The popup opens a second after the refused launch.
        if (_outOfTickets && _outOfTickets->IsShown()) _outOfTickets->Close();
        else if (now - _phaseStart < 2.0) return;
        // Reached when the popup was closed, or after two seconds in which none was shown.
        _popupClosed = true;
        _refillCheckAt = now;
        return;
    }
    if (_wallet && _wallet->Tickets().Value() > 0) {
        if (_options.print)
            _options.print(fmt::format("  out of tickets: closes the popup and waits for the refill, tickets {}",
                                       _wallet->Tickets().Value()));
        // Without this the pulling phase would take the old refusal for a new one and come
        // straight back here.
        _launchRefused = false;
        _phase = Phase::Pulling;
        _phaseStart = now;
        return;
    }
    if (now < _refillCheckAt) return;
    const double seconds = _outOfTickets ? _outOfTickets->SecondsToRefill() : 0;
    // No refill time means that waiting is pointless. The counter goes up before the comparison,
    // so ten waits are allowed and the eleventh attempt stops the bot.
    if (seconds <= 0 || ++_refillWaits > RefillWaitLimit) {
        if (_options.print) _options.print("  out of tickets and no refill comes; stopping");
        Finish(1);
        return;
    }
    // The wait itself: the bot's clock moves on, and the timers count it at their next tick.
    _clock->Wait(seconds + 1.0);
    // A refill of 60 s moves the clock by 61 s at once. The balance is still looked at on each
    // pass, but the next wait is held back for 1.5 game seconds so the timers can catch up first.
    _refillCheckAt = now + 1.5;
}

// Checks in the same order as the menu phase, so the message names the first obstacle; several
// steps that hold the launch are listed together.
std::string AutoplayDriver::WhatHoldsTheLaunch(GameState state, bool levelReady) const {
    if (state != GameState::Menu) return fmt::format("the game state {}", ToString(state));
    if (!levelReady) return "the level load";
    std::string names;
    for (const IAutoplayMenuStep* step : _menuSteps)
        if (step->HoldsTheLaunch()) names += (names.empty() ? "" : ", ") + step->Name();
    return names.empty() ? "nothing the bot knows" : names;
}

// Update returns at once after this, even when the program is left running. The exit code is used
// only with quitWhenDone.
void AutoplayDriver::Finish(int exitCode) {
    _done = true;
    if (_options.print) _options.print(Summary());
    if (_options.quitWhenDone) GetRuntime().RequestQuit(exitCode);
}

// Coins and gems are sums of wallet gains, picked coins and air time sums of the ride counters. A
// timed-out run therefore adds only to the latter two. The simulated time is the game clock's
// total, menus included.
std::string AutoplayDriver::Summary() const {
    int coins = 0, gems = 0, picked = 0;
    float air = 0;
    for (const auto& r : _results) {
        coins += r.coins;
        gems += r.gems;
        picked += r.pickedCoins;
        air += r.airSeconds;
    }
    return fmt::format("autoplay: {} runs, coins {}, gems {}, coins collected {}, air time {:.1f} s, simulated {:.1f} s",
                       _results.size(), coins, gems, picked, air, GetTime().GameSeconds());
}

// Folds the result lines, the balances and three stored counters into one number, for comparing
// the outcome of two sessions. Results go in by order, and a missing wallet or store leaves its
// part out. A key that was never stored hashes like a stored 0.
std::uint64_t AutoplayDriver::StateHash() const {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < _results.size(); ++i) hash = Fnv(hash, _results[i].Line(static_cast<int>(i) + 1));
    if (_wallet)
        hash = Fnv(hash, fmt::format("{} {} {}", _wallet->Coins().Value(), _wallet->Gems().Value(), _wallet->Tickets().Value()));
    if (LocalStorage::HasStore())
        hash = Fnv(hash, fmt::format("{} {} {}", LocalStorage::GetInt("run_number", 0), LocalStorage::GetInt("o_try", 0),
                                     LocalStorage::GetInt("minimission_index", 0)));
    return hash;
}

void AutoplayFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    auto* input = builder.Scene().GetRuntime().GetSystem<Engine::InputSystem>();
    // Without an input system there is nothing to play through, so no driver is created.
    if (!input) return;
    AutoplayDriver::Options options;
    options.runs = _runs;
    options.seed = _seed;
    options.print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Flushed line by line, so the output is complete up to the last line even when it goes to
        // a pipe and the process ends early.
        std::fflush(stdout);
    };
    // The clock is installed as soon as it is created here and shifts the device time until it is
    // destroyed.
    builder.CreateRoot("Autoplay").AddComponent<AutoplayDriver>().SetUp(*input, options, std::make_unique<AutoplayClock>());
}

} // namespace Frostmere
