#pragma once
// The hill helper: zones along the track count the runs that end badly inside them; when one
// reaches its threshold, the next stop shows a store product before the end screens. The stop
// waits for the offer, so every call hands its continuation on exactly once.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/EntryPoints.h"
#include "engine/di/IInjectable.h"
#include "game/shell/utility/InteractionTrigger.h"
#include "game/ui/PopupBase.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Collider;
class GameObject;
class Text;
class Tween;
} // namespace Engine
namespace Frostmere {
class GameManager;
class IRunLevel;
struct GameStateChangedEvent;
struct PlayerCrushEvent;
struct LevelLoadingEndEvent;
} // namespace Frostmere
namespace Frostmere::UI {
class PopupManager;
class TweenButton;
} // namespace Frostmere::UI

namespace Engine {
class ComponentRegistry;
}

namespace Frostmere::Store {

class IAPProductData;
class ProductCatalog;
class StoreService;

// "Hills": "enabled" and "amountOfSlings" (property "value"); absent reads as off and 0.
struct HillsData {
    bool enabled = false;
    int amountOfSlings = 0;
    static HillsData Read();
};

// The popup as the controller sees it.
class IHillHelperPopup {
public:
    virtual ~IHillHelperPopup() = default;
    // Binds the product and the action run once when the popup hides.
    virtual void Setup(IAPProductData& product, std::function<void()> onHidden) = 0;
    // Queues the popup after a delay of game time.
    virtual void EnqueueAfter(float seconds) = 0;
};

class HillHelperController final : public Engine::IStartable, public Engine::IDisposable {
public:
    static constexpr const char* PopupId = "HillHelper";
    HillHelperController(ProductCatalog& catalog, std::vector<std::string> availableProducts, std::string defaultProduct,
                         bool enabled, IHillHelperPopup* popup, float showDelay = 1.0f);
    void Start() override;
    void Dispose() override;

    void TryProposeOffer(std::function<void()> callback);
    void TryShowPopup(float delay, std::function<void()> callback);
    // The first candidate the player does not own yet, else the default.
    IAPProductData* GetProductData() const;
    void DebugForceShowOffer();
    bool CanShow() const { return _canShow; }

private:
    ProductCatalog& _catalog;
    std::vector<std::string> _availableProducts;
    std::string _defaultProduct;
    bool _isEnabled;
    IHillHelperPopup* _popup;
    float _showDelay;
    bool _canShow = false;
    IAPProductData* _productData = nullptr;
    Engine::Connection _activation;
};

// The popup: a product row, the amount it grants and a shaking icon.
class HillHelperPopUp final : public UI::PopupBaseOf<HillHelperPopUp>, public IHillHelperPopup {
public:
    const char* TypeName() const override { return "HillHelperPopUp"; }
    std::string AnalyticsName() const override { return "hill_helper_offer"; }
    float _purchaseHideDelay = 2.0f;

    void Bind(Engine::Text* title, Engine::Text* amount, UI::TweenButton* buy, Engine::GameObject* shakeIcon);
    void Inject(Engine::Container& container) override;
    void Setup(IAPProductData& product, std::function<void()> onHidden) override;
    void EnqueueAfter(float seconds) override;
    void Buy();
    IAPProductData* Product() const { return _productData; }

protected:
    void OnShow() override;
    void OnHide() override;

private:
    void OnProductPurchase();
    void Shake();
    Engine::Text *_title = nullptr, *_amount = nullptr;
    UI::TweenButton* _buy = nullptr;
    Engine::GameObject* _shakeIcon = nullptr;
    IAPProductData* _productData = nullptr;
    StoreService* _store = nullptr;
    UI::PopupManager* _popups = nullptr;
    std::function<void()> _onComplete;
    Engine::Connection _purchased;
    bool _shaking = false;
};

// A stretch of track that counts failed runs; fires once when the count reaches its threshold.
// The zones and their triggers as the level scenes place them.
void RegisterHillHelperComponents(Engine::ComponentRegistry& registry);

class HillHelperTriggerZone final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr const char* ACTIVATIONS_COUNTER_SAVE_KEY = "TriggerZoneActivationsCounterKey_";
    static constexpr const char* PASSED_SAVE_KEY = "TriggerZonePassedKey_";
    const char* TypeName() const override { return "HillHelperTriggerZone"; }

    int id = -1;
    int activationsForOffer = 3;
    Engine::Ref<::ZorOrodUra::InteractionTrigger> trigger;
    Engine::Ref<Engine::GameObject> meshRenderer;

    void Construct(GameManager* gameManager, IRunLevel* level) {
        _gameManager = gameManager;
        _level = level;
    }
    void Inject(Engine::Container& container) override;
    void Start() override;
    void OnDestroy() override;

    std::string CounterSaveKey() const { return ACTIVATIONS_COUNTER_SAVE_KEY + std::to_string(id); }
    std::string PassedSaveKey() const { return PASSED_SAVE_KEY + std::to_string(id); }
    int Activations() const { return _activationsCounter; }
    bool IsPassed() const { return _isPassed; }
    bool IsPlayerInside() const { return _isPlayerInside; }

    void OnPlayerWithinTrigger();
    void OnPlayerOutOfTrigger();
    void OnLevelStopped(const Engine::Vector3& position);
    void ShowTriggerZones(bool on);
    void SetActivationsAmount(int amount) { activationsForOffer = amount; }
    void ResetProgress();

private:
    void TryActivate();
    void Activate();
    void Load();
    void Save();
    void AttachTrigger();
    void OnMenu(const GameStateChangedEvent& e);
    void OnCrushedInZone(const PlayerCrushEvent&);
    void OnStoppedInZone(const GameStateChangedEvent& e);
    void SetMiniMission();

    GameManager* _gameManager = nullptr;
    IRunLevel* _level = nullptr;
    bool _isPassed = false;
    int _activationsCounter = 0;
    bool _isPlayerInside = false;
    bool _isReady = true;
    int _currentMiniMission = 1;
    Engine::Connection _menu, _crush, _stopInZone, _enter, _exit, _stopped, _levelLoaded;
};

} // namespace Frostmere::Store
