/*
 * Plays store grants on the reward processing screen, turning the source object into a start
 * rectangle and the product callbacks into ones without arguments. The screen is held by reference
 * and has to outlive this object.
 */
#include "game/store/ScreenGrantEffects.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/rewards/ui/RewardProcessingScreen.h"
#include "game/shell/currencies/Currency.h"

namespace Frostmere::Store {

void ScreenGrantEffects::EmitCurrencyReceive(Currency& currency, std::int32_t amount, Engine::GameObject& from) {
    const auto* rect = Engine::RectTransform::Of(from);
    if (!rect) {
        // Without a rectangle the icons have nowhere to start from, so the currency is refreshed
        // at once.
        currency.Update();
        return;
    }
    // The grant was credited silently: the bar counts up as the icons land.
    _screen.EmitCurrencyReceive(currency, amount, *rect, 0.05f, 1.0f, nullptr, true);
}

void ScreenGrantEffects::StartShowItemPurchase(IAPProductData& product, ProductCallback opening, ProductCallback closed) {
    // The callbacks keep the product's address, so the product has to live until the reveal
    // closes.
    IAPProductData* p = &product;
    _screen.StartShowItemPurchase(
        {product.TitleName(), RevealIcon(product)},
        [p, opening = std::move(opening)] {
            if (opening) opening(*p);
        },
        [p, closed = std::move(closed)] {
            if (closed) closed(*p);
        });
}

const char* ScreenGrantEffects::RevealIcon(const IAPProductData& product) { return product.RevealIcon(); }

} // namespace Frostmere::Store
