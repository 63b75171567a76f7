/*
 * Runs the main menu: what it shows depends on attempts made, level progress, the booster
 * controller and the offers on the right panel. OnEnable, a finished level load and a new
 * controller all go through UpdateElements, which applies the visibility rules again from current
 * state. Clicks become state changes on the game manager, calls to the UI manager, callbacks or
 * bus events. Right-panel requests only set a flag during the frame, and LateUpdate arranges the
 * column once.
 */
#include "game/ui/MenuMainUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/IRightPanelButton.h"
#include "game/ui/WidgetAnimations.h"
#include "game/ui/IVisibilityNode.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

#include <algorithm>
#include <functional>

namespace Frostmere::UI {

// The trackers may be null: readers then assume 0 attempts, level index 0 and level number 1.
void MenuMainUI::Construct(IGameFlow* gameManager, WindowManager* windowManager, const IAttemptTracker* attemptTracker,
                           const ILevelsProgressionTracker* levelsProgressionTracker) {
    _gameManager = gameManager;
    _windowManager = windowManager;
    _attemptTracker = attemptTracker;
    _levelsProgressionTracker = levelsProgressionTracker;
}

void MenuMainUI::Inject(Engine::Container& container) {
    WindowBase::Inject(container);
    Construct(&container.Resolve<IGameFlow>(), &container.Resolve<WindowManager>(), &container.Resolve<IAttemptTracker>(),
              &container.Resolve<ILevelsProgressionTracker>());
    auto& events = container.Resolve<Runtime::Features::Levels::ITimeLimitedEventLevelsManager>();
    // The lambda keeps a reference to the manager and asks it on every check, so the manager must
    // outlive its use by this menu.
    SetEventLevelActive([&events] { return events.IsEventActive(); });
}

void MenuMainUI::SetOffers(Engine::GameObject* area, Engine::ScrollRect* scroll, std::vector<Engine::Image*> scrollElements) {
    _offersArea = area;
    _offersScroll = scroll;
    _scrollElements = std::move(scrollElements);
}

// The label and areas should be set before this runs: the label's initial text is taken as the
// number format, then blanked so the raw placeholder never shows.
void MenuMainUI::Awake() {
    WindowBaseOf<MenuMainUI>::Awake();
    // Every part below the menu that decides its own visibility, inactive ones included.
    GetGameObject().GetComponentsInChildren(_visibilityNodes, true);
    ApplyScrollState(0);
    for (auto* area : _postFirstAttemptAreas) area->SetActive(false);
    if (auto* label = _levelLabel.Get()) {
        _levelLabelFormat = label->GetText();
        label->SetText("");
    }
    // Held until OnDestroy, so a level that finishes loading while the menu is hidden still
    // updates the text.
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &MenuMainUI::OnLevelLoadingEnd));
    UpdateElements();
}

void MenuMainUI::SetBoosterController(IMenuBoosterController* controller) {
    if (_actualBoosterController) {
        // Both calls act on the outgoing controller, so they must come before the pointer is
        // replaced.
        _actualBoosterController->Disable();
        ShowHolder(false);
    }
    _actualBoosterController = controller;
    if (!controller) return;
    if (auto* holder = controller->UpgradesHolder(); holder && holder->Parent()) holder->Parent()->SetActive(true);
    // Cards are collected before UpdateElements, which can deactivate the holder at 0 attempts;
    // the walk stops at an inactive object and would find no cards.
    SetUpUpgradeCards();
    if (GetGameObject().ActiveInHierarchy())
        controller->Enable(_levelsProgressionTracker ? _levelsProgressionTracker->OverallLevelIndex() : 0);
    UpdateElements();
}

// Switches the holder's parent, not the holder, whose own active flag UpdateElements sets from the
// attempt count.
void MenuMainUI::ShowHolder(bool shown) {
    if (!_actualBoosterController) return;
    if (auto* holder = _actualBoosterController->UpgradesHolder(); holder && holder->Parent()) holder->Parent()->SetActive(shown);
}

// Rebuilds everything derived from the cards together: the refusal connections, the card list and
// the attention cycle, which gets its own copy of that list. Without a holder all three stay
// empty.
void MenuMainUI::SetUpUpgradeCards() {
    _cardRefusals.clear();
    _upgradeCards.clear();
    _upgradesAttention.reset();
    Engine::GameObject* holder = _actualBoosterController ? _actualBoosterController->UpgradesHolder() : nullptr;
    if (!holder) return;
    // The cards in the holder's active objects, in hierarchy order.
    std::function<void(Engine::GameObject&)> walk = [&](Engine::GameObject& o) {
        if (!o.ActiveSelf()) return;
        o.GetComponents(_upgradeCards);
        for (auto& child : o.Children()) walk(*child);
    };
    // An inactive object ends its branch, so active cards beneath it are left out as well.
    walk(*holder);
    for (IUpgradeCard* card : _upgradeCards)
        _cardRefusals.push_back(card->OnNotUpgraded().Add([this](CurrencyType type) { ShowIAPsStore(type); }));
    _upgradesAttention = std::make_unique<UpgradeCardsAttention>(_upgradeCards, *this, GetRuntime().GetRandom().NextU32());
}

void MenuMainUI::ShowIAPsStore(CurrencyType currencyType) {
    // Only a refusal over Hard currency leads to the store; others do nothing.
    if (currencyType != CurrencyType::Hard) return;
    if (auto* ui = GetUIManager()) ui->OpenIAPStore(0.5f, "button_click");
}

void MenuMainUI::Update() {
    // The flag stays set, so hiding and showing the menu again does not repeat this.
    if (_firstFrameSeen) return;
    _firstFrameSeen = true;
    // The first affordability snapshot: the first showing plays no punches.
    if (_upgradesAttention) _upgradesAttention->Update(false);
}

void MenuMainUI::OnDestroy() {
    // The refusal callbacks capture this menu and the attention cycle refers to it as owner, so
    // both go before the base class tears down.
    _cardRefusals.clear();
    _upgradeCards.clear();
    _upgradesAttention.reset();
    WindowBaseOf<MenuMainUI>::OnDestroy();
    _subscriptions.clear();
}

// A button shows only when its click has somewhere to lead: a store, a window for the Shop state
// or a chest callback. Without a UI manager, store and skins both hide.
void MenuMainUI::UpdateFeatureButtons() {
    auto* ui = GetUIManager();
    auto show = [](const Engine::Ref<Engine::GameObject>& button, bool visible) {
        if (auto* b = button.Get()) b->SetActive(visible);
    };
    show(_storeButton, ui && ui->HasStore());
    show(_skinsButton, ui && ui->HasWindowFor(GameState::Shop));
    show(_chestButton, static_cast<bool>(_openRegularChest));
}

void MenuMainUI::OnEnable() {
    UpdateFeatureButtons();
    UpdateShopNotification();
    for (IVisibilityNode* node : _visibilityNodes) node->Refresh();
    SetLevelText(_levelsProgressionTracker ? _levelsProgressionTracker->OverallLevelNumber() : 1);
    // The booster controller is enabled and its holder's visibility settled before the attention
    // cycle starts on the cards.
    UpdateElements();
    if (_upgradesAttention) _upgradesAttention->Update(true);
    if (_offersScroll) _offersScroll->SetNormalizedPosition(1, 1);
}

void MenuMainUI::OnDisable() {
    if (_actualBoosterController) _actualBoosterController->Disable();
    if (_upgradesAttention) _upgradesAttention->Update(false);
}

void MenuMainUI::SetLevelText(int levelNumber) {
    if (auto* label = _levelLabel.Get()) label->SetText(FormatNumbers(_levelLabelFormat, {levelNumber}));
}

// At 0 attempts the areas, the level label and the upgrades holder are all hidden. From the first
// attempt they show, except that an active event level still hides the label, and the best-score
// bar beneath it.
void MenuMainUI::UpdateElements() {
    const int attempts = _attemptTracker ? _attemptTracker->TotalAttempts() : 0;
    for (auto* area : _postFirstAttemptAreas) area->SetActive(attempts > 0);
    if (auto* label = _levelLabel.Get()) label->GetGameObject().SetActive(attempts > 0 && !EventLevelActive());
    if (_actualBoosterController) {
        // This runs on every refresh, so a controller has to accept repeated Enable calls with no
        // Disable between them.
        _actualBoosterController->Enable(_levelsProgressionTracker ? _levelsProgressionTracker->OverallLevelIndex() : 0);
        if (auto* holder = _actualBoosterController->UpgradesHolder()) holder->SetActive(attempts > 0);
    }
}

void MenuMainUI::OnLevelLoadingEnd(const LevelLoadingEndEvent& e) {
    // The index counts from 0 and the label from 1: index 4 reads as level 5.
    SetLevelText(e.overallIndex + 1);
    UpdateElements();
}

void MenuMainUI::UpdateShopNotification() {
    if (!_shopNotification) return;
    if (_shopHasNotification && _shopHasNotification()) _shopNotification->Play();
    else _shopNotification->Stop();
}

void MenuMainUI::onClickPlay() {
    if (_gameManager) _gameManager->SetState(GameState::Slingshot, false);
}

void MenuMainUI::OnClickIAPStore() {
    if (auto* ui = GetUIManager()) ui->OpenIAPStore(0, "shop");
}

void MenuMainUI::onIapStore() {
    if (_gameManager) _gameManager->SetState(GameState::IAPStore, false);
}

void MenuMainUI::onOpenSkinShop() {
    if (_gameManager) _gameManager->SetState(GameState::Shop, false);
}

void MenuMainUI::onClickChest() {
    if (_openRegularChest) _openRegularChest();
}

void MenuMainUI::onClickSecredDebug() { EventBus<SecretDebugPressedEvent>::Raise(); }

void MenuMainUI::AddRightPanelButton(Engine::GameObject& button) {
    if (!_offersArea) return;
    button.SetParent(_offersArea, false);
    // CollectRightPanel returns early while the flag is set. Clearing the connections too keeps
    // buttons already in the column from being subscribed twice.
    _rightPanelCollected = false;
    _rightPanelButtons.clear();
    _arrangeRequests.clear();
    CollectRightPanel();
}

void MenuMainUI::CollectRightPanel() {
    if (_rightPanelCollected) return;
    _rightPanelCollected = true;
    if (!_offersArea) return;
    // Hierarchy order, inactive objects included.
    _offersArea->GetComponentsInChildren(_rightPanelButtons, true);
    // Highest Prio first, with ties in hierarchy order: 5, 10, 5 becomes 10, first 5, second 5.
    // This orders the list Arrange walks, not the objects in the column.
    std::stable_sort(_rightPanelButtons.begin(), _rightPanelButtons.end(),
                     [](auto* a, auto* b) { return a->Prio() > b->Prio(); });
    for (auto* button : _rightPanelButtons)
        _arrangeRequests.push_back(button->ArrangeRequested().Add([this] { _rightPanelArrangeDirty = true; }));
}

void MenuMainUI::LateUpdate() {
    if (!_rightPanelArrangeDirty) return;
    // Cleared before arranging, so a request raised by a Show or Hide call inside Arrange is kept
    // for the next pass.
    _rightPanelArrangeDirty = false;
    Arrange();
}

// Hides run before shows, and a hide also cancels the same button's show request, so hide wins
// when both are set. The count is adjusted by hand and does not depend on IsVisible changing at
// once: 2 visible, one hidden and two shown gives 3.
void MenuMainUI::Arrange() {
    int count = static_cast<int>(
        std::count_if(_rightPanelButtons.begin(), _rightPanelButtons.end(), [](auto* b) { return b->IsVisible(); }));
    for (auto* button : _rightPanelButtons) {
        if (!button->RequestHide()) continue;
        button->SetRequestHide(false);
        button->SetRequestShow(false);
        if (button->IsVisible()) {
            button->Hide();
            --count;
        }
    }
    for (auto* button : _rightPanelButtons) {
        if (!button->RequestShow() || button->IsVisible()) continue;
        button->Show();
        button->SetRequestShow(false);
        ++count;
    }
    ApplyScrollState(count);
    if (_offersLayout) _offersLayout->RebuiltLayout();
}

// Exactly ScrollOfferThreshold offers stay fixed without the band; one more turns on both the band
// and vertical scrolling. The position is reset on each call, so an arrangement also undoes the
// player's scrolling.
void MenuMainUI::ApplyScrollState(int visible) {
    _visibleCount = visible;
    for (auto* image : _scrollElements) image->SetEnabled(visible > ScrollOfferThreshold);
    if (_offersScroll) {
        _offersScroll->SetNormalizedPosition(1, 1);
        _offersScroll->SetAxes(false, visible > ScrollOfferThreshold);
    }
}

} // namespace Frostmere::UI
