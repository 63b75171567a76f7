#pragma once
// The one way to open a chest: the stage of its own (the game in ChestOpening, the chest's small
// world shown, the chest spawned in it), the opening that credits the content and throws it as
// a fountain, the rewarded extra, and the way back. A caller's own step (a cooldown, an
// allowance) is committed together with the stored pending chest, so a chest that was on the
// stage when the game died is shown again at the next start and paid exactly once.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/economy/chests/ChestConfig.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/GameState.h"

#include <map>
#include <random>

namespace Engine {
class TaskScheduler;
class TweenManager;
} // namespace Engine

namespace Frostmere::UI {
class IGameFlow;
}

namespace Frostmere::Runtime::Features::Chests {

// The chest's body animations: the idle shake every 2-3 s until opened, the opening spin, the lid.
class ChestAnimations final : public Engine::Component {
public:
    const char* TypeName() const override { return "ChestAnimations"; }
    Engine::Transform* _main = nullptr;
    Engine::Transform* _top = nullptr;
    float _openedAngle = 45;
    float _openDuration = 0.5f;
    float _rotationDuration = 1;
    float _shakeDuration = 1;

    void OnEnable() override;
    void OnDisable() override;
    void Rotation();
    void Open() {
        _opened = true;
        Open(false);
    }
    void Open(bool instant) { SetTopRotation(_openedAngle, instant); }
    void Close() { Close(false); }
    void Close(bool instant) { SetTopRotation(0, instant); }
    void SetTopRotation(float angle, bool instant);
    void Shake();
    bool IsOpened() const { return _opened; }

private:
    Engine::Task<> Shaking(Engine::CancellationToken token);
    Engine::TweenManager* Tweens() const;
    void StartSequence();
    bool _opened = false;
    std::mt19937 _random{std::random_device{}()};
    Engine::CancellationSource _shaking;
    std::uint64_t _sequenceId = 0;
};

// Credits items in one committed step with their earn transactions (location "chest"); with
// clearPending the stored pending chest goes in the same step.
void CreditChestItems(const std::vector<RewardItem>& items, const std::string& buttonID, const std::string& buttonName,
                      const std::string& reason, bool clearPending);

class Chest final : public Engine::Component {
public:
    const char* TypeName() const override { return "Chest"; }
    Engine::Transform* _spawnPoint = nullptr;

    void Awake() override;
    Engine::Task<ChestResult> GetReward(const ChestConfig& config, std::string buttonID, std::string buttonName,
                                        std::string reason);
    Engine::Task<> GrantReward(std::vector<RewardItem> items, std::string buttonID, std::string buttonName, std::string reason);
    Engine::Task<> Emit(std::vector<RewardItem> rewardItems);
    ChestAnimations* Animations() const { return _animations; }

private:
    ChestAnimations* _animations = nullptr;
};

class ChestOpeningService final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "ChestOpeningService"; }
    void Inject(Engine::Container& container) override;

    // The chest's world: its root is shown while the chest is on the stage, holder takes the chest.
    void AddEnvironment(const ChestConfig& chest, Engine::GameObject& view, Engine::Transform& holder);
    const ChestConfig* FindChest(const std::string& id) const;

    // Opens the stage. commitCallerSide runs inside the step that stores the pending chest (the
    // caller's own writes to the key-value store). Refused (false, nothing written) while a
    // chest is on the stage or for a chest without a world.
    bool Show(const ChestConfig& chestConfig, std::string reason, std::function<void()> commitCallerSide,
              std::function<void()> onCollectedCallback);
    // At start-up: the chest that was on the stage when the game stopped, shown again.
    bool ShowPending();
    bool IsOpen() const { return _chestConfig != nullptr; }
    const ChestConfig* CurrentChest() const { return _chestConfig; }

    Engine::Task<ChestResult> GetReward(std::string buttonID, std::string buttonName, std::string reason);
    static std::vector<RewardItem> CalculateRewarded(const std::vector<RewardItem>& items, int multiplier);
    Engine::Task<> GrantRewarded(std::vector<RewardItem> reward, std::string buttonID, std::string buttonName,
                                 std::string reason);
    void Hide(GameState nextGameState);

    CallbackList<const ChestConfig&> OnChestShown;
    CallbackList<> OnChestHidden;

private:
    struct Stage {
        Engine::Ref<Engine::GameObject> view;
        Engine::Transform* holder = nullptr;
    };
    bool Open(const ChestConfig& chestConfig);
    Frostmere::UI::IGameFlow* _gameManager = nullptr;
    Engine::Container* _resolver = nullptr;
    std::map<const ChestConfig*, Stage> _environmentsMap;
    const ChestConfig* _chestConfig = nullptr;
    Engine::Ref<Engine::GameObject> _currentChest;
    Chest* _chest = nullptr;
    std::function<void()> _onCollectedCallback;
};

} // namespace Frostmere::Runtime::Features::Chests
