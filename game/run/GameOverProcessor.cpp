/*
 * Emit settles a stopped run: it updates the progress, moves the marker, works out the rewards,
 * then either reports the record at once or pays the wallet and waits for the fountains. Air time
 * rewards gather through an event and are read by Emit, so Restart has to clear them before the
 * next run. The run serial and the shared alive flag let a late fountain callback notice that its
 * run or this component is gone. The marker's place is kept in local storage, with one key for
 * events and one for normal levels.
 */
#include "game/run/GameOverProcessor.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/Terrain.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/utility/Extensions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Frostmere {

using Engine::Vector3;

void BestScoreLine::UpdateLine(const Vector3& position) {
    Engine::PhysicsWorld* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (!world) return;
    // The first terrain below the point, in the order the cast returns its hits.
    std::array<Engine::RaycastHit, 8> hits;
    // Emit passes a point 0.15 below the ground it found, so the casts start half a unit higher to
    // begin above the surface.
    const Vector3 origin = position + Vector3(0, 0.5f, 0);
    Engine::RaycastHit hit;
    // Without ground in reach the line keeps the points it had.
    if (!world->SphereCast(origin, 0.1f, Vector3(0, -1, 0), hit, 1.5f, _groundMask)) return;
    const int count = world->RaycastAll(origin, Vector3(0, -1, 0), hits, 1.6f, _groundMask);
    // The sphere may touch something that is not terrain first; the hits of the thin ray are then
    // searched for one.
    const Engine::Terrain* terrain = hit.collider ? hit.collider->GetGameObject().GetComponent<Engine::Terrain>() : nullptr;
    for (int i = 0; !terrain && i < count; ++i) {
        auto* c = hits[static_cast<std::size_t>(i)].collider;
        terrain = c ? c->GetGameObject().GetComponent<Engine::Terrain>() : nullptr;
    }
    if (!terrain) return;
    // The field works as points per unit: 0.5 over a width of 256 gives 128 intervals of 2 units,
    // so 129 points from x -128 to 128. With zero intervals the division is skipped and one point
    // at -128 remains.
    const int pointCount = static_cast<int>(std::nearbyint(_pointEveryUnits * WIDTH));
    const int step = pointCount > 0 ? 256 / pointCount : 0;
    _points.clear();
    for (int k = 0; k <= pointCount; ++k) {
        const Vector3 p(static_cast<float>(step * k - 128), 0, position.z);
        _points.emplace_back(p.x, terrain->SampleHeight(p) + terrain->Position().y, p.z);
    }
}

void GameOverProcessor::Construct(IRunLevel& level, IRunProgress& progress, IRunUpgrades& upgrades, IRunWallet& wallet,
                                  ITicketMultiplier& ticketMultiplier, IRunFeedback& feedback) {
    _level = &level;
    _progress = &progress;
    _upgrades = &upgrades;
    _wallet = &wallet;
    _ticketMultiplier = &ticketMultiplier;
    _feedback = &feedback;
}

void GameOverProcessor::Inject(Engine::Container& c) {
    Construct(c.Resolve<IRunLevel>(), c.Resolve<IRunProgress>(), c.Resolve<IRunUpgrades>(), c.Resolve<IRunWallet>(),
              c.Resolve<ITicketMultiplier>(), c.Resolve<IRunFeedback>());
}

void GameOverProcessor::OnEnable() {
    _subscriptions.push_back(EventBus<AirTimeEndedEvent>::Register(this, &GameOverProcessor::OnAirTimeEnded));
}

void GameOverProcessor::OnDisable() { _subscriptions.clear(); }

// Completion callbacks hold their own share of this flag, so they can still read it after the
// component is gone.
void GameOverProcessor::OnDestroy() { *_alive = false; }

void GameOverProcessor::OnAirTimeEnded(const AirTimeEndedEvent& e) { _airTimeReward += e.reward; }

std::string GameOverProcessor::PositionKey() const {
    return _level && _level->IsEventActive() ? "best_score_position_event" : "best_score_position";
}

// The ray starts two units up, so a point slightly below the surface still finds the ground above
// it.
Vector3 GameOverProcessor::GetPosition(const Vector3& point) const {
    Engine::PhysicsWorld* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    Engine::RaycastHit hit;
    if (world && world->Raycast(point + Vector3(0, 2, 0), Vector3(0, -1, 0), hit)) return hit.point;
    return point;
}

int GameOverProcessor::CoinsFor(float incomeMultiplier, float score) {
    // For example, 1.5 × 35 = 52.5 becomes 52, the even neighbour.
    return std::max(1, static_cast<int>(std::nearbyint(incomeMultiplier * score)));
}

// A score of 250 gives 2.5 and so 2 gems; a score of 40 rounds to 0 and is raised to 1.
int GameOverProcessor::GemsFor(float score) { return std::max(1, static_cast<int>(std::nearbyint(score / 100.0f))); }

void GameOverProcessor::ApplyStoredFlagPosition() {
    _loadedPositionScope = PositionKey();
    const Vector3 v = LocalStorage::GetVector3(_loadedPositionScope);
    // A position within 0.1 of the origin means there is no marker; Emit stores the zero vector
    // after a finished normal level to get this.
    const bool shown = glm::dot(v, v) > 0.01f;
    if (_bestScoreFlag) {
        _bestScoreFlag->GetTransform().SetPosition(v);
        _bestScoreFlag->SetActive(shown);
    }
    if (_bestScoreLine) {
        _bestScoreLine->GetGameObject().SetActive(shown);
        if (shown) _bestScoreLine->UpdateLine(v);
    }
}

void GameOverProcessor::Restart() {
    _airTimeReward = 0;
    ++_runSerial; // a fountain of the previous run still in the air ends quietly
    const bool atOrigin = _bestScoreFlag && glm::length(_bestScoreFlag->GetTransform().Position()) < 0.1f;
    // The stored place is read again when the run has moved between event and normal level, or
    // when the flag still sits at the origin.
    if (PositionKey() != _loadedPositionScope || atOrigin) ApplyStoredFlagPosition();
    if (_flag) _flag->SetActive(false);
    OnBestScoreUpdated(_progress ? _progress->BestDistance() : 0.0f);
}

// Prompts at most twice, the second time on another level than the first. With a first prompt on
// level 3, later calls for level 3 do nothing, a call for level 5 prompts again, and after that
// the stored flags keep it quiet.
void GameOverProcessor::TrySendReviewRequest(int levelIndex) {
    auto prompt = [this] {
        if (_feedback) _feedback->ShowRatingPrompt();
    };
    if (!LocalStorage::GetBool(FIRST_REVIEW_KEY, false)) {
        prompt();
        LocalStorage::SetBool(FIRST_REVIEW_KEY, true);
        LocalStorage::SetInt(FIRST_REVIEW_LEVEL_KEY, levelIndex);
    } else if (levelIndex != LocalStorage::GetInt(FIRST_REVIEW_LEVEL_KEY, -1) &&
               !LocalStorage::GetBool(SECOND_REVIEW_KEY, false)) {
        prompt();
        LocalStorage::SetBool(SECOND_REVIEW_KEY, true);
    }
}

void GameOverProcessor::Emit(const Vector3& position, float score, const Vector3& direction, bool finish, int levelIndex) {
    const bool eventActive = _level && _level->IsEventActive();
    IRunProgress* progress = _progress;
    if (finish) {
        // The level-complete window owns the reward of a finish.
        if (progress) progress->Finish(score);
        OnBestScoreUpdated(progress ? progress->BestDistance() : 0.0f);
        if (!eventActive) LocalStorage::SetVector3(PositionKey(), Vector3(0));
        return;
    }

    const float best = progress ? progress->BestDistance() : 0.0f;
    if (progress) progress->GameOver(score);
    // A tie counts as a new best, so a first run with a best of 0 always moves the best score
    // flag.
    const bool newBest = score >= best;
    Engine::GameObject* flag = _flag;
    if (newBest) {
        flag = _bestScoreFlag;
        if (_flag) _flag->SetActive(false);
        OnBestScoreUpdated(progress ? progress->BestDistance() : score);
        if (_feedback) _feedback->PlaySound("best_score");
        if (score >= 1500.0f && !eventActive) TrySendReviewRequest(levelIndex);
    }
    // One step along the direction and one unit to the side, sunk by 0.15 into the ground.
    const Vector3 v = GetPosition(position + direction + Vector3(1, 0, 0)) - Vector3(0, 0.15f, 0);
    if (newBest) {
        // Stored so that ApplyStoredFlagPosition can put the marker back later.
        LocalStorage::SetVector3(PositionKey(), v);
        if (_bestScoreLine) {
            _bestScoreLine->GetGameObject().SetActive(true);
            _bestScoreLine->UpdateLine(v);
        }
    }
    if (flag) {
        // Switched off for the move, so that whatever reacts to activation does so at the new
        // position.
        flag->SetActive(false);
        flag->GetTransform().SetPosition(v);
        flag->SetActive(true);
    }
    const Vector3 s = GetPosition(position + 3.0f * direction);

    IRunUpgrades* upgrades = _upgrades;
    const float m = Extensions::CalculateCubicGrowth(upgrades ? upgrades->Level(UpgradeType::Income) : 1);
    IRunWallet* wallet = _wallet;
    // The wallet's income currency, when it has one, replaces the coins. The pointer is null
    // without a wallet, and the early return below keeps it from being used then.
    IRunCurrency* soft = wallet ? (wallet->IncomeCurrency() ? wallet->IncomeCurrency() : &wallet->Coins()) : nullptr;
    const int coins = CoinsFor(m, score);
    const int gems = GemsFor(score);
    const int r = _ticketMultiplier ? _ticketMultiplier->RunMultiplier() : 1;
    // The base is paid separately, so the bonus is only the extra shares: 40 coins at multiplier 3
    // give 80 more, 120 together. Multipliers of 1 or less give no bonus.
    const int bonusCoins = std::max(0, r - 1) * coins;
    const int bonusGems = std::max(0, r - 1) * gems;

    GameOverInfo info(s, coins, gems, static_cast<int>(std::nearbyint(score)), m, static_cast<float>(_airTimeReward));
    info.SetMultiplierBonus(r, bonusCoins, bonusGems);
    // The record is captured by value and the serial as it is now. The alive flag has to be tested
    // first, since reading _runSerial needs a living component.
    auto complete = [this, info, alive = _alive, serial = _runSerial] {
        if (!*alive || serial != _runSerial) return;
        // Listeners hear of the record before the multiplier is reset, so they can still ask for
        // this run's value.
        OnCoinsThrown(info);
        if (_ticketMultiplier) _ticketMultiplier->ResetRun();
    };

    const bool endScreen = _ticketMultiplier && _ticketMultiplier->IsEndScreenEnabled();
    if (endScreen || !wallet) {
        complete(); // the level-end screens grant the rewards
        return;
    }
    // The balance changes before the throw, so a Restart that cuts the fountains short costs the
    // player nothing.
    soft->AddValue(coins + bonusCoins, true);
    soft->AddValue(_airTimeReward, true);
    wallet->Gems().AddValue(gems + bonusGems, true);

    // Both throws run together; a currency without a fountain is granted without one.
    auto pending = std::make_shared<int>(1);
    // The count starts at one for Emit itself. A fountain that finishes at once therefore cannot
    // complete the run before the other one has been counted.
    auto done = [pending, complete] {
        if (--*pending == 0) complete();
    };
    const Vector3 up(0, 1, 0);
    if (soft->HasFountain()) {
        ++*pending;
        soft->EmitAsync(s, coins, up, done);
    }
    if (wallet->Gems().HasFountain()) {
        ++*pending;
        wallet->Gems().EmitAsync(s, gems, up, done);
    }
    // Gives up Emit's own share: with two fountains the count goes from 3 to 2 and they finish the
    // rest; with none this call completes the run.
    done();
}

} // namespace Frostmere
