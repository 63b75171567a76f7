#pragma once
// Grants on screen: currencies fly from the button to the bar and the labels catch up as they
// land; a product without a grant of its own is revealed over the dimmer until closed.
#include "game/store/Products.h"

namespace Frostmere {
class RewardProcessingScreen;
}

namespace Frostmere::Store {

class ScreenGrantEffects final : public IStoreGrantEffects {
public:
    explicit ScreenGrantEffects(RewardProcessingScreen& screen) : _screen(screen) {}
    void EmitCurrencyReceive(Currency& currency, std::int32_t amount, Engine::GameObject& from) override;
    void StartShowItemPurchase(IAPProductData& product, ProductCallback opening, ProductCallback closed) override;
    // The icon the reveal shows for a product.
    static const char* RevealIcon(const IAPProductData& product);

private:
    RewardProcessingScreen& _screen;
};

} // namespace Frostmere::Store
