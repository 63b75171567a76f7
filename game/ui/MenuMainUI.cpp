#include "game/ui/MenuMainUI.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/IRightPanelButton.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

#include <algorithm>
#include <functional>

namespace Frostmere::UI {

void MenuMainUI::Construct(IGameFlow* gameManager, WindowManager* windowManager, const IAttemptTracker* attemptTracker,
                           const ILevelsProgressionTracker* levelsProgressionTracker) {
    _gameManager = gameManager;
    _windowManager = windowManager;
    _attemptTracker = attemptTracker;
    _levelsProgressionTracker = levelsProgressionTracker;
}

void MenuMainUI::Inject(Engine::Container& container) {
    WindowBase::Inject(container);
    Construct(&container.Resolve<IGameFlow>(), &container.Resolve<WindowManager>(),
              &container.Resolve<IAttemptTracker>(), &container.Resolve<ILevelsProgressionTracker>());
}

void MenuMainUI::SetOffers(Engine::GameObject* area, Engine::ScrollRect* scroll, std::vector<Engine::Image*> scrollElements) {
    _offersArea = area;
    _offersScroll = scroll;
    _scrollElements = std::move(scrollElements);
}

void MenuMainUI::Awake() {
    WindowBaseOf<MenuMainUI>::Awake();
    ApplyScrollState(0);
    for (auto* area : _postFirstAttemptAreas) area->SetActive(false);
    if (auto* label = _levelLabel.Get()) {
        _levelLabelFormat = label->GetText();
        label->SetText("");
    }
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &MenuMainUI::OnLevelLoadingEnd));
    UpdateElements();
}

void MenuMainUI::OnDestroy() {
    WindowBaseOf<MenuMainUI>::OnDestroy();
    _subscriptions.clear();
}

void MenuMainUI::OnEnable() {
    UpdateShopNotification();
    SetLevelText(_levelsProgressionTracker ? _levelsProgressionTracker->OverallLevelNumber() : 1);
    UpdateElements();
    if (_offersScroll) _offersScroll->SetNormalizedPosition(1, 1);
}

void MenuMainUI::OnDisable() {}

void MenuMainUI::SetLevelText(int levelNumber) {
    if (auto* label = _levelLabel.Get()) label->SetText(FormatNumbers(_levelLabelFormat, {levelNumber}));
}

void MenuMainUI::UpdateElements() {
    const int attempts = _attemptTracker ? _attemptTracker->TotalAttempts() : 0;
    for (auto* area : _postFirstAttemptAreas) area->SetActive(attempts > 0);
    if (auto* label = _levelLabel.Get()) label->GetGameObject().SetActive(attempts > 0 && !EventLevelActive());
}

void MenuMainUI::OnLevelLoadingEnd(const LevelLoadingEndEvent& e) {
    SetLevelText(e.overallIndex + 1);
    UpdateElements();
}

void MenuMainUI::UpdateShopNotification() {
    if (!_shopNotification) return;
    if (_shopHasNotification && _shopHasNotification())
        _shopNotification->Play();
    else
        _shopNotification->Stop();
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

void MenuMainUI::CollectRightPanel() {
    if (_rightPanelCollected) return;
    _rightPanelCollected = true;
    if (!_offersArea) return;
    // Hierarchy order, inactive objects included.
    std::function<void(Engine::GameObject&)> walk = [&](Engine::GameObject& o) {
        for (auto& c : o.Components())
            if (auto* button = dynamic_cast<IRightPanelButton*>(c.get())) _rightPanelButtons.push_back(button);
        for (auto& child : o.Children()) walk(*child);
    };
    walk(*_offersArea);
    std::stable_sort(_rightPanelButtons.begin(), _rightPanelButtons.end(),
                     [](auto* a, auto* b) { return a->Prio() > b->Prio(); });
    for (auto* button : _rightPanelButtons)
        _arrangeRequests.push_back(button->ArrangeRequested().Add([this] { _rightPanelArrangeDirty = true; }));
}

void MenuMainUI::LateUpdate() {
    if (!_rightPanelArrangeDirty) return;
    _rightPanelArrangeDirty = false;
    Arrange();
}

void MenuMainUI::Arrange() {
    int count = static_cast<int>(std::count_if(_rightPanelButtons.begin(), _rightPanelButtons.end(),
                                               [](auto* b) { return b->IsVisible(); }));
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
}

void MenuMainUI::ApplyScrollState(int visible) {
    _visibleCount = visible;
    for (auto* image : _scrollElements) image->SetEnabled(visible > ScrollOfferThreshold);
    if (_offersScroll) {
        _offersScroll->SetNormalizedPosition(1, 1);
        _offersScroll->SetAxes(false, visible > ScrollOfferThreshold);
    }
}

} // namespace Frostmere::UI
