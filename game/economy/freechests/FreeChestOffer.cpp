/*
 * Trades a watched rewarded video for a chest, paid from a limited allowance. TryShow queues the
 * popup, the view's button plays the video, and a successful end raises FreeChestOfferRewardEvent.
 * The controller hears that event only while it is enabled; it then opens the chest and closes the
 * popup.
 */
#include "game/economy/freechests/FreeChestOffer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::FreeChests::UI {

namespace Tweens = Frostmere::UI::Tweens;

void FreeChestOfferView::OnEnable() {
    // Keeps the label's own text as the format before WriteLabel overwrites it. Later enables find
    // the format filled and skip this step, since the label by then holds numbers where the slots
    // were.
    if (_buttonLabelFormat.empty() && _limitLabel) _buttonLabelFormat = _limitLabel->GetText();
    if (_currency) _updates = _currency->OnUpdated.Add([this](int, bool) { WriteLabel(); });
    WriteLabel();
}

void FreeChestOfferView::OnDisable() { _updates.Release(); }

void FreeChestOfferView::WriteLabel() {
    if (!_limitLabel || !_currency) return;
    std::string text = _buttonLabelFormat;
    const auto put = [&text](const char* slot, int value) {
        const auto at = text.find(slot);
        // The 3 is the length of a slot such as {0}, and only its first occurrence is replaced.
        // With 2 of 5 left, "{0}/{1}" becomes "2/5".
        if (at != std::string::npos) text.replace(at, 3, std::to_string(value));
    };
    put("{0}", _currency->Value());
    put("{1}", _currency->MaxValue());
    _limitLabel->SetText(text);
}

void FreeChestOfferView::onClickWatchVideo() {
    if (!_currency || _currency->Value() <= 0 || !_adverts || !_adverts->HasRewardedVideo()) return;
    // The video can end after this view is gone; the callback holds only a weak reference to the
    // flag and then raises nothing.
    std::weak_ptr<bool> alive = _alive;
    _adverts->ShowRewardedVideo(_location, [alive](bool success) {
        if (success && !alive.expired()) EventBus<FreeChestOfferRewardEvent>::Raise();
    });
}

void FreeChestOfferController::Construct(Chests::ChestOpeningService* chestOpeningService,
                                         Frostmere::UI::PopupManager* popupManager, FreeChestOfferView* popup,
                                         Chests::UI::IChestAdverts* adverts) {
    _chestOpeningService = chestOpeningService;
    _popupManager = popupManager;
    _popup = popup;
    _adverts = adverts;
}

void FreeChestOfferController::OnEnable() {
    _reward = EventBus<FreeChestOfferRewardEvent>::Register(this, [this] { OnReward(); });
}

void FreeChestOfferController::OnDisable() { _reward.Release(); }

void FreeChestOfferController::TryShow(Engine::GameObject* errorTarget) {
    // The allowance is not part of this test: with none left the popup still opens, and
    // onClickWatchVideo returns without playing a video.
    if (_isFeatureEnabled.Get() && _adverts && _adverts->HasRewardedVideo() && _popup && _popupManager) {
        _popupManager->EnqueueInstance(*_popup);
        EventBus<PopupShownEvent>::Raise(PopupShownEvent(PopupName, "open_chest_click"));
        return;
    }
    if (auto* tweens = Tweens::Of(*this); tweens && errorTarget) Tweens::PunchRotation(*tweens, *errorTarget, 12, 0.4f);
}

void FreeChestOfferController::OnReward() {
    if (!_chestOpeningService || !_chestConfig || !_currency) return;
    // The callback captures the currency itself and not this controller, so the currency must live
    // until the callback has run.
    RestorableCurrency* allowance = _currency;
    // The unit of allowance is spent in the step that stores the chest; the cooldown is not touched.
    const bool shown = _chestOpeningService->Show(*_chestConfig, PopupName, [allowance] { allowance->AddValue(-1, false); }, {});
    if (shown && _popup) _popup->Close();
}

} // namespace Frostmere::Runtime::Features::FreeChests::UI
