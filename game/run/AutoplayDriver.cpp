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
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/storage/LocalStorage.h"

#include "engine/di/Container.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace Frostmere {

namespace {
constexpr const char* MoveAction = "Player/Move";
constexpr const char* BoostAction = "Player/Boost";
// Deeper than a sled sinks into the snow at a hard landing.
constexpr float BelowTerrainTolerance = 0.25f;

std::uint64_t Fnv(std::uint64_t hash, const std::string& text) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}
} // namespace

std::string AutoplayResult::Line(int run) const {
    return fmt::format("run {}: level {}, distance {:.1f} m, coins {}, gems {}, ended {}, picked {} coins, air {:.1f} s "
                       "(+{} coins), boosts {}, upgrades {}, ramp air {:.1f} s, below terrain {}, train {}",
                       run, level, distance, coins, gems, ending, pickedCoins, airSeconds, airReward, boosts, upgrades,
                       rampAirSeconds, belowTerrain ? "yes" : "no", train);
}

AutoplayDriver::AutoplayDriver() : _fun(std::make_unique<RunFunStats>()) {}
AutoplayDriver::~AutoplayDriver() = default;

void AutoplayDriver::FillFun(AutoplayResult& result) const {
    result.pickedCoins = _fun->coinsPicked;
    result.airSeconds = _fun->airSeconds;
    result.airReward = _fun->airReward;
    result.boosts = _fun->boosts;
    result.rampAirSeconds = _rampAir;
    result.belowTerrain = _belowTerrain;
    result.train = TrainsRan();
}

std::string AutoplayDriver::TrainsRan() const {
    namespace Train = Runtime::Features::LevelsDesign::Train;
    auto& scenes = GetRuntime().Scenes();
    bool any = false;
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
        std::vector<Train::TrainController*> trains;
        scenes.SceneAt(i).FindComponents(trains, true);
        for (auto* train : trains) {
            if (train->LaunchedThisRun()) return "ran";
            any = true;
        }
    }
    return any ? "idle" : "none";
}

// The launch edge of the first ramp or kicker on the hill: the far end of its surface.
float AutoplayDriver::FirstRampEdge() const {
    float edge = std::numeric_limits<float>::infinity();
    auto& scenes = GetRuntime().Scenes();
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
        std::vector<RampBooster*> boosters;
        scenes.SceneAt(i).FindComponents(boosters, true);
        for (auto* booster : boosters) {
            Engine::GameObject* ramp = booster->GetGameObject().Parent();
            auto* surface = ramp ? ramp->GetComponent<Engine::MeshCollider>() : nullptr;
            if (!surface || !surface->Mesh()) continue;
            float far = -std::numeric_limits<float>::infinity();
            for (const auto& v : surface->Mesh()->vertices) far = std::max(far, ramp->GetTransform().TransformPoint(v).z);
            edge = std::min(edge, far);
        }
    }
    return edge;
}

// The flight over the first ramp's edge, and whether the rider ever sank under the hill.
void AutoplayDriver::WatchRide(double now) {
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
        if (_flightStartZ <= _rampEdge + 0.5f && p.z > _rampEdge && _rampAir == 0)
            _rampAir = static_cast<float>(now - _flightStart);
    }
}

void AutoplayDriver::Inject(Engine::Container& container) {
    Configure(container.Resolve<GameManager>(), *_input, container.Resolve<IRunLevel>(), container.Resolve<IRunWallet>(),
              _options);
    _upgrades = &container.Resolve<IRunUpgrades>();
    _multiplier = &container.Resolve<ITicketMultiplier>();
    // The economy is not in every build of the run: without it the bot only plays.
    _shopper = container.TryResolve<IAutoplayShopper>();
    _menuSteps = container.ResolveAll<IAutoplayMenuStep>();
    // Optional: a scene without the interface has no level-end screen to press.
    _levelEnd = container.TryResolve<IAutoplayLevelEnd>();
}

std::string AutoplayDriver::UpgradeLevels() const {
    if (!_upgrades) return "none";
    IRunUpgrades& u = *_upgrades;
    return fmt::format("slingshot {} sled {} income {} rocket {}", u.Level(UpgradeType::Slingshot),
                       u.Level(UpgradeType::Sled), u.Level(UpgradeType::Income), u.Level(UpgradeType::Booster));
}

void AutoplayDriver::CollectRewards() {
    auto thrown = std::move(_thrown);
    _thrown.reset();
    if (!thrown || !_wallet || !_multiplier || !_multiplier->IsEndScreenEnabled()) return;
    if (_levelEnd && _levelEnd->ContinueLevelEnd()) return;
    IRunCurrency& income = _wallet->IncomeCurrency() ? *_wallet->IncomeCurrency() : _wallet->Coins();
    const int coins = thrown->CoinsCount + thrown->MultiplierBonusCoins + static_cast<int>(std::nearbyint(thrown->AirTimeReward));
    if (coins > 0) income.AddValue(coins, false);
    if (const int gems = thrown->GemsCount + thrown->MultiplierBonusGems; gems > 0) _wallet->Gems().AddValue(gems, false);
}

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
            _stopDistance = _manager->Score();
        });
        _crashConnection = player->OnCrashed.Add([this] { _crashed = true; });
    }
    _thrownConnection = manager.OnCoinsThrown.Add([this](const GameOverInfo& info) { _thrown = info; });
}

void AutoplayDriver::OnDestroy() {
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
    const float steer = std::clamp(weave(_random) - x / 12.0f, -1.0f, 1.0f);
    _input->Scripted().Set(MoveAction, {steer, 0.0f});
}

void AutoplayDriver::Update() {
    if (!_manager || !_input || _done) return;
    const double now = GetTime().GameSeconds();
    const GameState state = _manager->GetGameState();
    const bool levelReady = _level && _level->HasLoadedLevel();
    switch (_phase) {
    case Phase::WaitMenu:
        if (state != GameState::Menu || !levelReady) {
            _phaseStart = now;
            break;
        }
        if (now - _phaseStart < 0.5) break;
        if (_options.buyUpgrades && _shopper && !_shopped) {
            _shopped = true;
            const std::string bought = _shopper->BuyBetweenRuns();
            if (!bought.empty() && _options.print) _options.print("  menu: " + bought);
        }
        if (!_stepped) {
            _stepped = true;
            for (IAutoplayMenuStep* step : _menuSteps)
                for (const std::string& line : step->BetweenRuns(static_cast<int>(_results.size())))
                    if (_options.print) _options.print("  " + line);
        }
        if (std::any_of(_menuSteps.begin(), _menuSteps.end(), [](const IAutoplayMenuStep* s) { return s->HoldsTheLaunch(); })) {
            _phaseStart = now;
            break;
        }
        // The main menu's play button.
        _shopped = false;
        _stepped = false;
        _manager->SetState(GameState::Slingshot, false);
        _phase = Phase::Pulling;
        _phaseStart = now;
        {
            std::uniform_real_distribution<float> pull(0.8f, 1.0f), aim(-0.2f, 0.2f);
            _pull = pull(_random);
            _aim = aim(_random);
        }
        _coinsBefore = _wallet ? _wallet->Coins().Value() : 0;
        _gemsBefore = _wallet ? _wallet->Gems().Value() : 0;
        _stopped = _finish = _crashed = false;
        _thrown.reset();
        _fun->Reset();
        _boostFired = false;
        _rampAir = 0;
        _flying = false;
        _belowTerrain = false;
        break;
    case Phase::Pulling: {
        const double t = now - _phaseStart;
        if (state == GameState::Play) {
            _refusedPulls = 0;
            _phase = Phase::Riding;
            _runStart = now;
            _nextSteer = now + 0.5;
            _stopLevel = _level ? _level->OverallLevelIndex() + 1 : 1;
            _rampEdge = FirstRampEdge();
            break;
        }
        if (t < 0.3) _input->Scripted().Set(MoveAction, {_aim * 0.5f, -_pull * 0.4f});
        else if (t < 0.8) _input->Scripted().Set(MoveAction, {_aim, -_pull});
        else _input->Scripted().Release(MoveAction); // letting go launches
        if (t > 3.0) {
            // A refused launch: pull again; out of tickets, the bot cannot wait for the refill.
            _phaseStart = now;
            if (++_refusedPulls >= 5) {
                _input->Scripted().Release(MoveAction);
                if (_options.print) _options.print("  launch refused five times (out of tickets?); stopping");
                Finish();
            }
        }
        break;
    }
    case Phase::Riding:
        WatchRide(now);
        if (_stopped || state == GameState::GameOver) {
            _input->Scripted().Release(MoveAction);
            _phase = Phase::Ended;
            _phaseStart = now;
            break;
        }
        if (now - _runStart > _options.maxRunSeconds) {
            _input->Scripted().Release(MoveAction);
            _results.push_back({_stopLevel, _manager->Score(), 0, 0, "timeout", 0, 0, 0, 0, {}});
            FillFun(_results.back());
            _results.back().upgrades = UpgradeLevels();
            if (_options.print) _options.print(_results.back().Line(static_cast<int>(_results.size())));
            _manager->Restart(true, true);
            _phase = Phase::WaitMenu;
            _phaseStart = now;
            if (static_cast<int>(_results.size()) >= _options.runs) Finish();
            break;
        }
        if (now >= _nextSteer) {
            // One boost a run, once the sled is well under way; the press is let go a steer later.
            if (!_boostFired && now - _runStart > 2.0) {
                _boostFired = _input->Scripted().SetButton(BoostAction, true);
            } else {
                _input->Scripted().Release(BoostAction);
            }
            Steer();
            _nextSteer = now + 0.4;
        }
        break;
    case Phase::Ended: {
        if (now - _phaseStart < 1.0) break;
        CollectRewards();
        AutoplayResult r;
        r.upgrades = UpgradeLevels();
        r.level = _stopLevel;
        r.distance = _stopDistance;
        r.coins = (_wallet ? _wallet->Coins().Value() : 0) - _coinsBefore;
        r.gems = (_wallet ? _wallet->Gems().Value() : 0) - _gemsBefore;
        FillFun(r);
        r.ending = _finish ? "finish" : (_manager->LostOffTerrain() ? "off_terrain" : (_crashed ? "crash" : "stop"));
        _results.push_back(r);
        if (_options.print) _options.print(r.Line(static_cast<int>(_results.size())));
        // The end screen's restart.
        _manager->Restart(false, false);
        _phase = Phase::WaitMenu;
        _phaseStart = now;
        if (static_cast<int>(_results.size()) >= _options.runs) Finish();
        break;
    }
    }
}

void AutoplayDriver::Finish() {
    _done = true;
    if (_options.print) _options.print(Summary());
    if (_options.quitWhenDone) GetRuntime().RequestQuit();
}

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

std::uint64_t AutoplayDriver::StateHash() const {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < _results.size(); ++i) hash = Fnv(hash, _results[i].Line(static_cast<int>(i) + 1));
    if (_wallet)
        hash = Fnv(hash, fmt::format("{} {} {}", _wallet->Coins().Value(), _wallet->Gems().Value(),
                                     _wallet->Tickets().Value()));
    if (LocalStorage::HasStore())
        hash = Fnv(hash, fmt::format("{} {} {}", LocalStorage::GetInt("run_number", 0), LocalStorage::GetInt("o_try", 0),
                                     LocalStorage::GetInt("minimission_index", 0)));
    return hash;
}

void AutoplayFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    auto* input = builder.Scene().GetRuntime().GetSystem<Engine::InputSystem>();
    if (!input) return;
    AutoplayDriver::Options options;
    options.runs = _runs;
    options.seed = _seed;
    options.print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    builder.CreateRoot("Autoplay").AddComponent<AutoplayDriver>().SetUp(*input, options);
}

} // namespace Frostmere
