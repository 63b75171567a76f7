#pragma once
// Turns a stopped run into its rewards and markers: the best distance and its flag and line,
// the rating prompt, the coins and gems with the ticket multiplier's bonus, granted at once and
// thrown from the fountains, and the record for the end screens.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/di/IInjectable.h"
#include "game/run/GameOverInfo.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Frostmere {

struct AirTimeEndedEvent;

// A line across the terrain at the best distance.
class BestScoreLine final : public Engine::Component {
public:
    static constexpr int WIDTH = 256;
    void SetPointEveryUnits(float units) { _pointEveryUnits = units; }
    void SetGroundMask(std::uint32_t mask) { _groundMask = mask; }
    void UpdateLine(const Engine::Vector3& position);
    const std::vector<Engine::Vector3>& Points() const { return _points; }

private:
    float _pointEveryUnits = 0.5f;
    std::uint32_t _groundMask = 1;
    std::vector<Engine::Vector3> _points;
};

class GameOverProcessor final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr const char* FIRST_REVIEW_KEY = "first_review";
    static constexpr const char* FIRST_REVIEW_LEVEL_KEY = "first_review_level";
    static constexpr const char* SECOND_REVIEW_KEY = "second_review";

    CallbackList<const GameOverInfo&> OnCoinsThrown;
    CallbackList<float> OnBestScoreUpdated;

    void Construct(IRunLevel& level, IRunProgress& progress, IRunUpgrades& upgrades, IRunWallet& wallet,
                   ITicketMultiplier& ticketMultiplier, IRunFeedback& feedback);
    void Inject(Engine::Container& container) override;
    void SetMarkers(Engine::GameObject* flag, Engine::GameObject* bestScoreFlag, BestScoreLine* line) {
        _flag = flag;
        _bestScoreFlag = bestScoreFlag;
        _bestScoreLine = line;
    }

    void Emit(const Engine::Vector3& position, float score, const Engine::Vector3& direction, bool finish, int levelIndex);
    void Restart();
    void TrySendReviewRequest(int levelIndex);

    std::string PositionKey() const;
    // The ground below a point, or the point itself.
    Engine::Vector3 GetPosition(const Engine::Vector3& point) const;
    int AirTimeReward() const { return _airTimeReward; }

    // coins = m × score and gems = score / 100, both rounded half to even and at least 1.
    static int CoinsFor(float incomeMultiplier, float score);
    static int GemsFor(float score);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnAirTimeEnded(const AirTimeEndedEvent& e);
    void ApplyStoredFlagPosition();

    IRunLevel* _level = nullptr;
    IRunProgress* _progress = nullptr;
    IRunUpgrades* _upgrades = nullptr;
    IRunWallet* _wallet = nullptr;
    ITicketMultiplier* _ticketMultiplier = nullptr;
    IRunFeedback* _feedback = nullptr;
    Engine::GameObject* _flag = nullptr;
    Engine::GameObject* _bestScoreFlag = nullptr;
    BestScoreLine* _bestScoreLine = nullptr;
    int _airTimeReward = 0;
    int _runSerial = 0;
    std::string _loadedPositionScope;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
