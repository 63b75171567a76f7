#pragma once
// The limited offer's popup: the bundle's content and countdown in its normal look, the same
// bundle in a red "last chance" look that fades in over the normal one, shaking reward icons,
// a leave-for-good question on closing the last chance, and (for store review) one button per
// tier that puts that tier in the product tile.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "game/shell/storage/CallbackList.h"
#include "game/store/offers/LimitedOffer.h"
#include "game/ui/PopupBase.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine
namespace Frostmere {
class Currency;
}
namespace Frostmere::UI {
class ScreenKit;
class TweenButton;
} // namespace Frostmere::UI
namespace Frostmere::Store {
class LimitedTimeOfferProductData;
class StoreService;
} // namespace Frostmere::Store

namespace Frostmere {

// Fades a look in and out: at rate 0 the look is all there, at 1 it is gone.
class UiTransitionEffect final : public Engine::Component {
public:
    const char* TypeName() const override { return "UiTransitionEffect"; }
    void SetTransitionRate(float rate);
    float TransitionRate() const { return _rate; }

private:
    float _rate = 0;
};

// A store-review button that puts its tier in the popup's product tile.
class StoreReviewHelper final : public Engine::Component {
public:
    const char* TypeName() const override { return "StoreReviewHelper"; }
    UI::TweenButton* button = nullptr;
    Store::LimitedTimeOfferProductData* offerData = nullptr;
    CallbackList<Store::LimitedTimeOfferProductData&> OnOfferSelected;
    void OnOfferClick() {
        if (offerData) OnOfferSelected(*offerData);
    }
};

class LimitedOfferPopUp final : public UI::PopupBaseOf<LimitedOfferPopUp>, public ILimitedOfferPopUp {
public:
    const char* TypeName() const override { return "LimitedOfferPopUp"; }
    struct RewardDisplay {
        Engine::Text* RewardAmountText = nullptr;
        ::Frostmere::Currency* Currency = nullptr;
    };
    // The product tile: its buy button takes the product it shows.
    struct ProductTile {
        UI::TweenButton* buy = nullptr;
        Engine::GameObject* priceLoading = nullptr;
    };

    Engine::GameObject *normalContent = nullptr, *lastChanceContent = nullptr;
    Engine::Text *timerText = nullptr, *lastChanceText = nullptr, *offerTitleText = nullptr;
    std::vector<RewardDisplay> rewardDisplay;
    Engine::GameObject* emitTarget = nullptr;
    ProductTile iapItemUI;
    bool showExitConfirmPopUp = true;
    TweenWindow* confirmExitPopUp = nullptr;
    UI::TweenButton *stayButton = nullptr, *quitButton = nullptr;
    UiTransitionEffect *normalEffect = nullptr, *lastChanceEffect = nullptr;
    float transitionDuration = 1;
    float transitionDelay = 1;
    std::vector<Engine::GameObject*> shakeIcons;
    float shakeIconsInterval = 0.5f;
    Engine::GameObject* storeReviewContent = nullptr;
    std::vector<StoreReviewHelper*> storeReviewHelpers;
    std::vector<Engine::Text*> rebuiltTexts;

    // Wires the buttons once every part is set.
    void Bind();
    // The store sells the product tile's bundle.
    void Inject(Engine::Container& container) override;
    void SetProductData(Store::LimitedTimeOfferProductData& product) override;
    void SetStoreReviewMode(bool on) override;
    void SetNormalMode() override;
    void SetLastChanceMode(bool animated) override;
    void SetTimerText(float secondsLeft) override;
    Engine::GameObject* EmitTarget() const { return emitTarget; }
    void SetPurchased() override;
    void Enqueue() override { Show(); }
    void Close() override;
    bool IsLastChanceOpen() const override;

    Store::LimitedTimeOfferProductData* Product() const { return _product; }
    bool LastChanceMode() const { return _lastChanceMode; }
    bool IsPurchased() const { return _isPurchased; }
    bool IsShaking() const { return _shakeSequence.IsActive(); }
    bool ConfirmShown() const;
    // The product tile's buy, with the tile's product.
    CallbackList<Store::LimitedTimeOfferProductData&> BuyClicked;

    void OnEnable() override;

protected:
    void OnShow() override;
    void OnHide() override;

private:
    void RefreshPrice();
    void RebuildLayout();
    void StopShake();
    void HideConfirm();

    Store::LimitedTimeOfferProductData* _product = nullptr;
    Engine::Sequence _lastChanceSequence, _shakeSequence, _showSequence;
    bool _lastChanceMode = false, _isPurchased = false, _bound = false;
    std::vector<Engine::Vector3> _iconScales;
    std::vector<Engine::Connection> _reviewSelections, _confirmButtons;
    Engine::Connection _buy;
};

// The popup as the game draws it, under the popup layer: a reward icon and amount for each
// currency given, and one review button for each tier.
LimitedOfferPopUp& BuildLimitedOfferPopUp(UI::ScreenKit& kit, Engine::GameObject& layer, const std::string& popupId,
                                          const std::vector<std::pair<Currency*, std::string>>& rewardIcons,
                                          const std::vector<Store::LimitedTimeOfferProductData*>& tiers);

} // namespace Frostmere
