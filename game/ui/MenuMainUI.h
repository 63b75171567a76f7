#pragma once
// The main menu, the window of the Menu state: the level number, the play, store, skins-shop
// and chest buttons, and the right panel of feature buttons that it arranges once a frame.
#include "engine/core/Connection.h"
#include "engine/ui/Text.h"
#include "game/shell/currencies/CurrencyType.h"
#include "game/ui/IUpgradeCard.h"
#include "game/ui/WindowBase.h"
#include "game/ui/legacy/Transitions.h"

#include <memory>

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class ScrollRect;
class Image;
} // namespace Engine

namespace Frostmere {
class IAttemptTracker;
class ILevelsProgressionTracker;
class IRightPanelButton;
struct LevelLoadingEndEvent;
} // namespace Frostmere
namespace ZorOrodUra {
class DynamicLayoutHelper;
}

namespace Frostmere::UI {

class AttentionNotification;
class IGameFlow;
class IVisibilityNode;
class WindowManager;

class MenuMainUI final : public WindowBaseOf<MenuMainUI> {
public:
    static constexpr int ScrollOfferThreshold = 2;
    const char* TypeName() const override { return "MenuMainUI"; }

    void Construct(IGameFlow* gameManager, WindowManager* windowManager, const IAttemptTracker* attemptTracker,
                   const ILevelsProgressionTracker* levelsProgressionTracker);
    void Inject(Engine::Container& container) override;

    // Scene values.
    void SetLevelLabel(Engine::Text* label) { _levelLabel = label; }
    void SetPostFirstAttemptAreas(std::vector<Engine::GameObject*> areas) { _postFirstAttemptAreas = std::move(areas); }
    void SetOffers(Engine::GameObject* area, Engine::ScrollRect* scroll, std::vector<Engine::Image*> scrollElements);
    void SetShopNotification(AttentionNotification* badge) { _shopNotification = badge; }
    void SetEventLevelActive(std::function<bool()> query) { _isEventLevelActive = std::move(query); }
    // The features that own these screens hand them in when they arrive (chests, the skins shop).
    void SetChestOpening(std::function<void()> open) { _openRegularChest = std::move(open); }
    Engine::GameObject* ChestButton() const { return _chestButton.Get(); }
    // Buttons of screens that come with their own features: shown only once the feature is in.
    void SetFeatureButtons(Engine::GameObject* store, Engine::GameObject* skins, Engine::GameObject* chest) {
        _storeButton = store;
        _skinsButton = skins;
        _chestButton = chest;
    }
    void UpdateFeatureButtons();
    void SetShopHasNotification(std::function<bool()> query) { _shopHasNotification = std::move(query); }
    // The economy's booster card controller; the upgrade cards are the ones under its holder.
    void SetBoosterController(IMenuBoosterController* controller);
    const std::vector<IUpgradeCard*>& UpgradeCards() const { return _upgradeCards; }
    // A card's refused purchase: hard currency opens the store.
    void ShowIAPsStore(CurrencyType currencyType);

    // A feature's right-panel button, built on a canvas of its own, joins the panel.
    void AddRightPanelButton(Engine::GameObject& button);
    template <typename T>
    T* GetRightPanelElement() {
        CollectRightPanel();
        for (auto* button : _rightPanelButtons)
            if (auto* typed = dynamic_cast<T*>(button)) return typed;
        return nullptr;
    }

    void onClickPlay();
    void OnClickIAPStore();
    void onIapStore();
    void onOpenSkinShop();
    void onClickChest();
    void onClickSecredDebug();
    void UpdateShopNotification();

    int VisibleRightPanelButtons() const { return _visibleCount; }
    const std::vector<IVisibilityNode*>& VisibilityNodes() const { return _visibilityNodes; }
    // Where the features put their right-panel buttons.
    Engine::GameObject* OffersArea() const { return _offersArea; }
    // The store's button, where the store puts its promotion marker.
    Engine::GameObject* StoreButton() const { return _storeButton.Get(); }
    // Settles the offers' column in the frame its buttons change.
    void SetOffersLayout(::ZorOrodUra::DynamicLayoutHelper* layout) { _offersLayout = layout; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void CollectRightPanel();
    void Arrange();
    void ApplyScrollState(int visible);
    void UpdateElements();
    void SetLevelText(int levelNumber);
    void OnLevelLoadingEnd(const LevelLoadingEndEvent& e);
    void SetUpUpgradeCards();
    void ShowHolder(bool shown);
    bool EventLevelActive() const { return _isEventLevelActive && _isEventLevelActive(); }

    Engine::Ref<Engine::Text> _levelLabel;
    std::string _levelLabelFormat;
    std::vector<Engine::GameObject*> _postFirstAttemptAreas;
    Engine::GameObject* _offersArea = nullptr;
    Engine::ScrollRect* _offersScroll = nullptr;
    ::ZorOrodUra::DynamicLayoutHelper* _offersLayout = nullptr;
    std::vector<Engine::Image*> _scrollElements;
    AttentionNotification* _shopNotification = nullptr;
    IGameFlow* _gameManager = nullptr;
    WindowManager* _windowManager = nullptr;
    const IAttemptTracker* _attemptTracker = nullptr;
    const ILevelsProgressionTracker* _levelsProgressionTracker = nullptr;
    std::function<bool()> _isEventLevelActive;
    std::function<void()> _openRegularChest;
    Engine::Ref<Engine::GameObject> _storeButton, _skinsButton, _chestButton;
    std::function<bool()> _shopHasNotification;
    std::vector<IVisibilityNode*> _visibilityNodes;
    std::vector<IRightPanelButton*> _rightPanelButtons;
    std::vector<Engine::Connection> _arrangeRequests;
    bool _rightPanelCollected = false;
    bool _rightPanelArrangeDirty = false;
    int _visibleCount = 0;
    IMenuBoosterController* _actualBoosterController = nullptr;
    std::vector<IUpgradeCard*> _upgradeCards;
    std::vector<Engine::Connection> _cardRefusals;
    std::unique_ptr<UpgradeCardsAttention> _upgradesAttention;
    bool _firstFrameSeen = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

// The window of the LevelUp state, shown during an upgrade's showcase.
class LevelUpWindow final : public WindowBase {
public:
    const char* TypeName() const override { return "LevelUpWindow"; }
    void SetLabel(Engine::Text* text) { _levelUpText = text; }
    // A line that turns on with the window and off at once when it goes.
    void SetSubtitle(Frostmere::Transition* subtitle) { _subtitle = subtitle; }
    void OnEnable() override {
        WindowBase::OnEnable();
        if (auto* t = _subtitle.Get()) {
            t->TurnOff(true);
            t->TurnOn(false);
        }
    }
    void SetText(const std::string& text) {
        if (auto* t = _levelUpText.Get()) t->SetText(text);
    }

private:
    Engine::Ref<Engine::Text> _levelUpText;
    Engine::Ref<Frostmere::Transition> _subtitle;
};

} // namespace Frostmere::UI
