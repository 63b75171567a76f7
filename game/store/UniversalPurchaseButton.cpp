/*
 * SetCurrencyType selects one entry of priceInfos, and validation, payment and feedback then work
 * on it through _current and _currentCurrencyType. ValidatePrice only colours the button and
 * switches the video content; it runs again when the balance changes, a video completes or the
 * button is enabled. A tap does not rely on that colour: the payment methods check for themselves
 * and end in Success or Failure, which raise the events the owner listens to. While no video is
 * ready, Update polls for one.
 */
#include "game/store/UniversalPurchaseButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/store/Adverts.h"
#include "game/ui/HapticButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Frostmere::Store {

void UniversalPurchaseButton::Inject(Engine::Container& container) {
    Construct(&container.Resolve<UI::UIManager>(), &container.Resolve<RewardedVideosManager>());
}

// The first entry of the type wins. If there is none, the earlier selection and its listeners stay
// as they were.
void UniversalPurchaseButton::SetCurrencyType(PurchaseType type) {
    int found = -1;
    for (std::size_t i = 0; i < priceInfos.size(); ++i)
        if (priceInfos[i].purchaseType == type) {
            found = static_cast<int>(i);
            break;
        }
    if (found < 0) {
        Engine::Log::Error("{} can't find {} type", GetGameObject().Name(), static_cast<int>(type));
        return;
    }
    _current = found;
    _currentCurrencyType = type;
    for (auto& info : priceInfos) {
        const bool shown = info.purchaseType == type;
        if (info.content) info.content->SetActive(shown);
        // The format is data and not a literal, hence fmt::runtime: "{0}" with a price of 250
        // gives "250". A malformed format makes fmt throw.
        if (shown && info.priceText) info.priceText->SetText(fmt::format(fmt::runtime(info.priceFormat), info.price));
    }
    ValidatePrice();
    auto& info = priceInfos[static_cast<std::size_t>(_current)];
    // The old currency's listener goes first, so the button follows the balance of the selected
    // currency alone.
    _balance.Release();
    if (type == PurchaseType::Currency && info.currency)
        _balance = info.currency->OnUpdated.Add([this](int, bool) { ValidatePrice(); });
    if (type == PurchaseType::Rv) {
        // Connected once and kept while the type stays Rv, so repeated calls do not stack
        // listeners.
        if (_videos && !_rvComplete.Connected()) _rvComplete = _videos->OnRVComplete.Add([this](bool) { ValidatePrice(); });
    } else {
        _rvComplete.Release();
    }
}

bool UniversalPurchaseButton::ValidatePrice() {
    bool valid = false;
    const PriceInfo* info = _current >= 0 ? &priceInfos[static_cast<std::size_t>(_current)] : nullptr;
    switch (_currentCurrencyType) {
    case PurchaseType::Free: valid = true; break;
    // A balance equal to the price is enough: 100 pays for 100. An entry without a currency cannot
    // be paid.
    case PurchaseType::Currency: valid = info && info->currency && info->currency->Value() >= info->price; break;
    case PurchaseType::Rv: {
        valid = _videos && _videos->HasVideo();
        if (info && info->rvAvailableContent) info->rvAvailableContent->SetActive(valid);
        if (info && info->rvLoadingContent) info->rvLoadingContent->SetActive(!valid);
        // Lets Update poll for a video, but only for a button that is active in the scene.
        _checkRvLoadWait = !valid && GetGameObject().ActiveInHierarchy();
        break;
    }
    }
    if (buttonImage) buttonImage->SetColor(valid ? validButtonColor : invalidButtonColor);
    return valid;
}

void UniversalPurchaseButton::OnEnable() {
    auto listen = [this](HapticButton* b) {
        if (b) _taps.push_back(b->OnClicked.AddListener([this](Engine::PointerEventData& e) { Tap(&e); }));
    };
    listen(button);
    for (auto* b : extraButtons) listen(b);
    // Refreshes what may have changed while the button was disabled and resumes the wait for a
    // video that OnDisable dropped.
    ValidatePrice();
}

void UniversalPurchaseButton::OnDisable() {
    _taps.clear();
    _checkRvLoadWait = false;
}

void UniversalPurchaseButton::Update() {
    if (_checkRvLoadWait && _videos && _videos->HasVideo()) {
        // Cleared before validating, since ValidatePrice sets it again if the video is already
        // gone.
        _checkRvLoadWait = false;
        ValidatePrice();
    }
}

void UniversalPurchaseButton::Tap(Engine::PointerEventData* eventData) {
    // Kept for Success, which hands it to the click particles. It may be null, and then no
    // particles are asked for.
    _eventData = eventData;
    switch (_currentCurrencyType) {
    case PurchaseType::Free: Success(); return;
    case PurchaseType::Currency: PayWithCurrency(); return;
    case PurchaseType::Rv: PayWithVideo(); return;
    }
    // Reached only with a value outside the enum, as each named type returns above.
    throw std::out_of_range("UniversalPurchaseButton: unknown purchase type");
}

void UniversalPurchaseButton::PayWithCurrency() {
    const PriceInfo* info = _current >= 0 ? &priceInfos[static_cast<std::size_t>(_current)] : nullptr;
    // The balance is read again at the tap, and a missing entry or currency counts as a failed
    // payment.
    if (!info || !info->currency || info->currency->Value() < info->price) {
        Failure();
        return;
    }
    // The price is taken before Success, so a listener that hands out the goods runs after the
    // payment.
    info->currency->SubValue(info->price, false);
    EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(info->currency, TransactionType::spend, info->price,
                                                                       transactionReason, GetGameObject().Name(), buttonName,
                                                                       transactionName, false));
    Success();
}

void UniversalPurchaseButton::PayWithVideo() {
    if (!_videos || _current < 0) return;
    const auto location = priceInfos[static_cast<std::size_t>(_current)].rvLocation;
    // A refused video leaves the button silent.
    _videos->Show(location, [ref = Engine::Ref<UniversalPurchaseButton>(this)](bool watched) {
        if (auto* self = ref.Get()) {
            self->_eventData = nullptr;
            watched ? self->Success() : self->Failure();
        }
    });
}

void UniversalPurchaseButton::Success() {
    if (positiveSFX) AudioExtension::Play(positiveSFX);
    if (auto* tweens = UI::Tweens::Of(*this)) UI::Tweens::PunchScale(*tweens, GetGameObject(), {0.1f, 0.1f, 0}, 0.3f);
    OnPurchaseSucceed.Invoke(_currentCurrencyType);
    if (_eventData) {
        OnSuccessClickParticles.Invoke(*_eventData);
        _eventData = nullptr;
    }
}

void UniversalPurchaseButton::Failure() {
    if (negativeSFX) AudioExtension::Play(negativeSFX);
    if (auto* tweens = UI::Tweens::Of(*this)) UI::Tweens::PunchRotation(*tweens, GetGameObject(), 10.0f, 0.4f);
    const PriceInfo* info = _current >= 0 ? &priceInfos[static_cast<std::size_t>(_current)] : nullptr;
    // The store opens only for a currency price whose entry asks for it, and before the failure
    // event is raised.
    if (_currentCurrencyType == PurchaseType::Currency && info && info->showStoreOnFail && _uiManager)
        _uiManager->OpenIAPStore(0, "button_click");
    OnPurchaseFailed.Invoke(_currentCurrencyType);
}

} // namespace Frostmere::Store
