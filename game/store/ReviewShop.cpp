/*
 * Reads the remote switch for the plain product list, chooses and orders that list, and runs the
 * starter pack popup. The selection sorts twice: the first order decides which product wins a
 * shared id, the second is the order of the result. The popup needs Inject before Buy has a store
 * to call; OnShow listens for the purchase, and OnHide stops listening and passes control back to
 * the caller of Show.
 */
#include "game/store/ReviewShop.h"

#include "engine/di/Container.h"
#include "engine/ui/Text.h"
#include "game/config/DataSetConfig.h"
#include "game/config/DatabaseController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/store/StoreService.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>

namespace Frostmere::Store {

bool ReviewMode::IsEnabled() {
    using namespace Runtime::Database;
    auto* set = DatabaseController::TryGetDataSet(DataSetId);
    const auto* record = set ? set->ParsedDataBoxed() : nullptr;
    if (!record || !record->is_object()) return false;
    auto it = record->find("IsEnabled");
    // Only a JSON boolean can switch the mode on; a 1 or the text "true" leaves it off.
    return it != record->end() && it->is_boolean() && it->get<bool>();
}

std::pair<std::string, long long> ReviewShopProducts::SplitTrailingNumber(const std::string& id) {
    std::size_t start = id.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(id[start - 1]))) --start;
    if (start == id.size()) return {id, -1};
    const std::string digits = id.substr(start);
    // Past the 32-bit range it is no number.
    if (digits.size() > 10) return {id, -1};
    // "coins_20" gives "coins_" and 20. Ten digits fit a long long, so stoll cannot overflow;
    // 3000000000 gets this far and the next check returns the id whole.
    const long long number = std::stoll(digits);
    if (number > INT_MAX) return {id, -1};
    return {id.substr(0, start), number};
}

std::vector<IAPProductData*> ReviewShopProducts::SelectOnePerBundleId(const std::vector<IAPProductData*>& products) {
    std::vector<IAPProductData*> kept;
    for (auto* p : products)
        if (p && !p->ID().empty() && !p->IsOfferBound()) kept.push_back(p);
    auto discounted = [](const IAPProductData* p) { return p->AsDiscounted() != nullptr; };
    // Sorted before the duplicates go, because the loop below keeps the first product it meets for
    // an id.
    std::stable_sort(kept.begin(), kept.end(), [&](auto* a, auto* b) {
        if (discounted(a) != discounted(b)) return !discounted(a);
        return a->AssetName() < b->AssetName();
    });
    std::vector<IAPProductData*> one;
    for (auto* p : kept)
        if (std::none_of(one.begin(), one.end(), [&](auto* q) { return q->ID() == p->ID(); })) one.push_back(p);
    std::stable_sort(one.begin(), one.end(), [](auto* a, auto* b) {
        if (a->ReviewModeIsNew() != b->ReviewModeIsNew()) return a->ReviewModeIsNew();
        const auto sa = SplitTrailingNumber(a->ID()), sb = SplitTrailingNumber(b->ID());
        if (sa.first != sb.first) return sa.first < sb.first;
        // Compared as numbers, so "gems_5" comes before "gems_20", which text order would turn
        // round.
        if (sa.second != sb.second) return sa.second < sb.second;
        // "gems_05" and "gems_5" split alike, so the whole id settles their order.
        return a->ID() < b->ID();
    });
    return one;
}

void StarterPackPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    _store = &container.Resolve<StoreService>();
    container.Resolve<UI::PopupManager>().Register(*this);
}

void StarterPackPopup::Show(std::function<void()> onClosed) {
    _onClosed = std::move(onClosed);
    PopupBase::Show();
}

void StarterPackPopup::Buy() {
    if (_store && _productData) _store->Purchase(*_productData, PurchaseRequest{});
}

void StarterPackPopup::OnShow() {
    PopupBase::OnShow();
    if (_productData) {
        if (_title) _title->SetText(_productData->TitleName());
        if (_buy) {
            _buy->SetText(_productData->HasPrice() ? _productData->Price() : "...");
            _buy->SetInteractable(_productData->CanBePurchased());
        }
        // The popup closes on the product's own purchase event, not in Buy, so it stays open until
        // the purchase is reported.
        _purchased = _productData->OnPurchased.Add([this] { Close(); });
    }
    EventBus<PopupShownEvent>::Raise(PopupShownEvent("starterpack_offer", "before_first_inter"));
}

void StarterPackPopup::OnHide() {
    PopupBase::OnHide();
    _purchased.Release();
    // The member is emptied before the call, so a callback that shows the popup again can store a
    // new one, and a second hide calls nothing.
    if (_onClosed) std::exchange(_onClosed, nullptr)();
}

} // namespace Frostmere::Store
