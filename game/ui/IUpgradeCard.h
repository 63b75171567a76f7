#pragma once
// What the main menu uses of the economy's upgrade cards and booster card controller, and the
// attention punches that draw the eye to the cards the player can afford.
#include "game/shell/currencies/CurrencyType.h"
#include "game/shell/storage/CallbackList.h"

#include <random>
#include <vector>

namespace Engine {
class GameObject;
class Component;
} // namespace Engine

namespace Frostmere::UI {

class IUpgradeCard {
public:
    virtual ~IUpgradeCard() = default;
    virtual bool EnoughtSoftCurrency() const = 0;
    virtual void Punch(float delay) = 0;
    virtual CallbackList<>& OnUpgraded() = 0;
    virtual CallbackList<CurrencyType>& OnNotUpgraded() = 0;
};

class IMenuBoosterController {
public:
    virtual ~IMenuBoosterController() = default;
    virtual Engine::GameObject* UpgradesHolder() const = 0;
    virtual void Enable(int levelIndex) = 0;
    virtual void Disable() = 0;
};

// Punches a random affordable card every 3 to 5 s while the menu shows; any purchase ends it.
class UpgradeCardsAttention {
public:
    // `owner` carries the delays (its runtime's tweens); the random draws are seeded by the caller.
    UpgradeCardsAttention(std::vector<IUpgradeCard*> cards, Engine::Component& owner, std::uint64_t seed);
    ~UpgradeCardsAttention();
    UpgradeCardsAttention(const UpgradeCardsAttention&) = delete;
    UpgradeCardsAttention& operator=(const UpgradeCardsAttention&) = delete;

    void Update(bool enable);
    bool HaveUpgrades() const;
    void PunchCycle();
    const std::vector<IUpgradeCard*>& Cards() const { return _upgradeCards; }

private:
    void StopTween();
    bool _hasUpgrades = false;
    std::uint64_t _generation = 0; // a pending cycle step of an older generation does nothing
    int _upgradeIndex = 0;
    std::vector<IUpgradeCard*> _upgradeCards;
    Engine::Component& _owner;
    std::mt19937_64 _random;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::UI
