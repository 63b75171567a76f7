#pragma once
// The main menu's upgrade cards: one per upgrade, with its level, cycle points and the purchase
// of the next level; and the booster card that slides in on the menu.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/ui/IUpgradeCard.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Font;
class Image;
class Selectable;
class SpriteAtlas;
class Text;
class UiParticleSystem;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
class GameSceneBuilder;
class HapticButton;
class IAttemptTracker;
} // namespace Frostmere

namespace Frostmere::UI {

class TweenButton;
class TweenTranslate;
class UIManager;
class WindowManager;

class UpgradeCard final : public Engine::Component, public IUpgradeCard {
public:
    struct Parts {
        std::vector<Engine::GameObject*> upgradePoints;
        Engine::Text* levelLabel = nullptr;
        Engine::Text* priceText = nullptr;
        Engine::Image* softCurrencyIcon = nullptr;
        Engine::Text* hardPriceText = nullptr;
        Engine::GameObject* levelCircle = nullptr;
        TweenButton* purchaseButton = nullptr;
        TweenButton* purchaseButtonHard = nullptr;
        HapticButton* purchaseButtonAds = nullptr;
        TweenButton* cardButton = nullptr;
        Engine::UiParticleSystem* upgradeEffect = nullptr;
        AudioClipAsset* upgradeSound = nullptr;
        AudioClipAsset* errorSound = nullptr;
    };
    static constexpr const char* DefaultHardFormat = "UPGRADE\n<sprite=0>{0}";

    const char* TypeName() const override { return "UpgradeCard"; }
    void Setup(UpgradesManager& manager, UpgradeType type, Parts parts, const Engine::SpriteAtlas* sprites);

    UpgradePrefsInt* ActiveSO() const { return _manager ? _manager->GetUpgradeByType(_upgradeType) : nullptr; }
    std::int32_t Price() const;
    bool EnoughtSoftCurrency() const override;
    void Punch(float delay) override;
    CallbackList<>& OnUpgraded() override { return _onUpgraded; }
    CallbackList<CurrencyType>& OnNotUpgraded() override { return _onNotUpgraded; }

    std::string FormatHardButtonText(const std::string& format) const;
    void UpdateState();
    void SetPoints(std::int32_t level, bool immediate);
    void PlayError();
    float GetPitchByLevel(std::int32_t level) const { return PitchByLevel(level, static_cast<int>(_parts.upgradePoints.size())); }
    static float PitchByLevel(std::int32_t level, int points);
    // Points lit for a level: ((level - 1) mod n) + 1, none at level 0.
    static int LitPoints(std::int32_t level, int points);
    // The click of a card button: the card itself buys in the active currency.
    void PurchaseWith(const Engine::Component* button, const std::string& location = "mainMenu");
    std::string HardFormat = DefaultHardFormat;
    bool animateOnUpgrade = true;

    void OnEnable() override;
    void OnDestroy() override;

private:
    void Initialise();
    void OnLevelUpdated(std::int32_t value, bool immediately);
    void OnCycle(std::shared_ptr<Upgrades::CycleCompleteHandle> handle);
    void DropHandle();
    void SetInteractableDelayed(Engine::Selectable* button, float delay);
    void PlayPurchaseFeedback(std::int32_t level);
    void PlayUpgradeEffect();

    UpgradesManager* _manager = nullptr;
    UpgradeType _upgradeType = UpgradeType::Slingshot;
    Parts _parts;
    const Engine::SpriteAtlas* _sprites = nullptr;
    bool _initialised = false;
    std::shared_ptr<Upgrades::CycleCompleteHandle> _cycleHandle;

    std::uint64_t _buttonDelayGeneration = 0;
    std::function<void()> _pendingReenable;
    CallbackList<> _onUpgraded;
    CallbackList<CurrencyType> _onNotUpgraded;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // Last: released first.
    Engine::Connection _cycleCompleteId;
    std::vector<Engine::Connection> _subscriptions;
};

// The booster card's slide-in panel: shown after the first launch unless the booster is at its
// top level, or on the first level before the sled reaches its threshold with no booster yet.
class MenuBoosterController final : public IMenuBoosterController {
public:
    float boosterDelay = 1.0f;
    std::int32_t boosterSledUpgradeThreshold = 3;

    MenuBoosterController(UpgradesManager& manager, Engine::GameObject& holder, TweenTranslate* panel, UpgradeCard* card);
    ~MenuBoosterController() override;
    Engine::GameObject* UpgradesHolder() const override { return _holder.Get(); }
    void Enable(int levelIndex) override;
    void Disable() override;
    void SetUIManager(UIManager* ui) { _uiManager = ui; }
    void SetAttemptTracker(const IAttemptTracker* attempts) { _attemptTracker = attempts; }
    void TryShow();
    static bool ShouldShowCard(int levelIndex, std::int32_t sledLevel, std::int32_t boosterLevel, bool isFirstLaunch,
                               bool boosterIsMaxLevel, std::int32_t sledThreshold);

private:
    UpgradesManager& _manager;
    Engine::Ref<Engine::GameObject> _holder;
    TweenTranslate* _panel;
    UpgradeCard* _card;
    UIManager* _uiManager = nullptr;
    const IAttemptTracker* _attemptTracker = nullptr;
    int _levelIndex = 0;
    UpgradePrefsInt* _activeBooster = nullptr;
    bool _enabled = false;
    Engine::Connection _upgradedId, _refusedId, _stateChanged;
};

// Builds the cards into the main menu once the screens exist and hands the menu its booster
// controller.
void AddUpgradeCards(GameSceneBuilder& builder, UpgradesManager& upgrades, std::filesystem::path content);

} // namespace Frostmere::UI
