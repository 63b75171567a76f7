#pragma once
// A button that takes an offer for free, for an amount of a soft currency or for a rewarded
// video: it shows the current way's price, colours itself by whether that price can be paid
// now, pays on a tap and reports the outcome. It grants nothing itself; its owner does.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/UiEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class Text;
struct PointerEventData;
} // namespace Engine
namespace Frostmere {
class AudioClipAsset;
class Currency;
class HapticButton;
} // namespace Frostmere
namespace Frostmere::UI {
class UIManager;
}

namespace Frostmere::Store {

class RewardedVideosManager;

class UniversalPurchaseButton final : public Engine::Component, public Engine::IInjectable {
public:
    enum class PurchaseType : std::int32_t { Free = 0, Currency = 1, Rv = 2 };
    struct PriceInfo {
        PurchaseType purchaseType = PurchaseType::Free;
        Engine::GameObject* content = nullptr;
        Engine::Text* priceText = nullptr;
        std::string priceFormat = "{0}";
        Frostmere::Currency* currency = nullptr;
        int price = 0;
        bool showStoreOnFail = false;
        std::string rvLocation = "RV_Button";
        Engine::GameObject* rvAvailableContent = nullptr;
        Engine::GameObject* rvLoadingContent = nullptr;
    };
    const char* TypeName() const override { return "UniversalPurchaseButton"; }

    HapticButton* button = nullptr;
    std::vector<HapticButton*> extraButtons;
    std::vector<PriceInfo> priceInfos;
    Engine::Image* buttonImage = nullptr;
    Engine::Color validButtonColor{1, 1, 1, 1}, invalidButtonColor{0.6f, 0.6f, 0.6f, 1};
    AudioClipAsset *positiveSFX = nullptr, *negativeSFX = nullptr;
    std::string buttonName = "PurchaseButton";
    std::string transactionName = "Purchase";
    std::string transactionReason = "Purchase";

    Engine::UiEvent<PurchaseType> OnPurchaseSucceed, OnPurchaseFailed;
    Engine::UiEvent<Engine::PointerEventData&> OnSuccessClickParticles;

    void Construct(UI::UIManager* uiManager, RewardedVideosManager* videos) {
        _uiManager = uiManager;
        _videos = videos;
    }
    void Inject(Engine::Container& container) override;

    void SetCurrencyType(PurchaseType type);
    bool ValidatePrice();
    // A tap on the main or an extra button; the pointer event may be none.
    void Tap(Engine::PointerEventData* eventData);
    PurchaseType CurrentType() const { return _currentCurrencyType; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void PayWithCurrency();
    void PayWithVideo();
    void Success();
    void Failure();

    UI::UIManager* _uiManager = nullptr;
    RewardedVideosManager* _videos = nullptr;
    PurchaseType _currentCurrencyType = PurchaseType::Free;
    int _current = -1;
    bool _checkRvLoadWait = false;
    Engine::PointerEventData* _eventData = nullptr;
    std::vector<Engine::Connection> _taps;
    Engine::Connection _balance, _rvComplete;
};

} // namespace Frostmere::Store
