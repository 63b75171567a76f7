#pragma once
// The review-mode shop: a remote switch turns the store into a plain list of every product once,
// with its review-mode title; and the starter pack popup, which offers one product.
#include "game/ui/PopupBase.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class Text;
}
namespace Frostmere::UI {
class TweenButton;
}

namespace Frostmere::Store {

class IAPProductData;
class StoreService;

struct ReviewMode {
    static constexpr const char* DataSetId = "ReviewMode";
    // The data set's parsed record says so; false while it is missing or unreadable.
    static bool IsEnabled();
};

struct ReviewShopProducts {
    // The id without its trailing decimal number, and the number (-1 without one, or past 32 bits).
    static std::pair<std::string, long long> SplitTrailingNumber(const std::string& id);
    // One product per store id (not discounted first, then the smallest asset name), new ones
    // first, then by id prefix, trailing number and id. Offer products are left out: only their
    // offers sell them.
    static std::vector<IAPProductData*> SelectOnePerBundleId(const std::vector<IAPProductData*>& products);
};

class StarterPackPopup final : public UI::PopupBaseOf<StarterPackPopup> {
public:
    static constexpr const char* Id = "StarterPack";
    const char* TypeName() const override { return "StarterPackPopup"; }
    std::string AnalyticsName() const override { return "starterpack_offer"; }

    void Bind(IAPProductData* product, Engine::Text* title, UI::TweenButton* buy) {
        _productData = product;
        _title = title;
        _buy = buy;
    }
    void Inject(Engine::Container& container) override;
    // Queues the popup; onClosed runs once when it hides.
    void Show(std::function<void()> onClosed);
    void Buy();

protected:
    void OnShow() override;
    void OnHide() override;

private:
    IAPProductData* _productData = nullptr;
    Engine::Text* _title = nullptr;
    UI::TweenButton* _buy = nullptr;
    StoreService* _store = nullptr;
    std::function<void()> _onClosed;
    Engine::Connection _purchased;
};

} // namespace Frostmere::Store
