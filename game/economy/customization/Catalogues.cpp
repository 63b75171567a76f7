/*
 * Handles buying, owning and selecting items, and the catalogue that indexes them. Ownership and
 * selection are integers in LocalStorage, not members of the items, so the queries read the store
 * on each call. A purchase spends the price, marks the item owned and selects it; selecting stores
 * the id and then announces the look, which the catalogue passes on through its own OnSelected.
 */
#include "game/economy/customization/Catalogues.h"

#include "engine/core/Log.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>

namespace Frostmere::Customization {

void LogFailedTemplateLoad() { Engine::Log::ErrorOnce("Customization.template", "Failed to load sledge prefab"); }

// An item without a currency counts as unaffordable. An exact balance is enough: 900 coins buy an
// item priced 900.
bool ItemData::HaveEnoughtCurrency() const { return _f.currency && _f.currency->Value() >= _f.Price; }

bool ItemData::Purchase(const std::string& buttonID, const std::string& buttonName, const std::string& location) {
    if (IsPurchased() || _f.IsExclusive) return false;
    // A negative price is refused because subtracting it would add money. A price of 0 passes with
    // any balance that isn't negative.
    if (!_f.currency || _f.Price < 0 || !HaveEnoughtCurrency()) return false;
    Currency& currency = *_f.currency;
    // Kept for a failed commit: with 1000 coins and a price of 900 the balance drops to 100, then
    // is set back to 1000.
    const std::int32_t before = currency.Value();
    LocalStorage::Transaction step;
    currency.SubValue(_f.Price, false);
    EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(&currency, TransactionType::spend, _f.Price,
                                                                       "skin_purchase", buttonID, buttonName, location, false));
    OnPurchase();
    if (step.Commit()) return true;
    Engine::Log::Error("[Customization] The purchase of {} could not be saved; nothing was spent", _f.Name);
    SetOwned(false);
    currency.SetValue(before, false, true);
    return false;
}

bool SkinData::IsPurchased() const { return LocalStorage::GetInt(OwnedKey(ID()), 0) == 1; }
// Asks the catalogue, not the raw stored id, so its fallback counts: with 28 stored and no such
// item, item 0 reports itself selected. An item outside a catalogue is never selected.
bool SkinData::IsSelected() const { return _catalogue && _catalogue->GetSelected() == ID(); }
std::int32_t SkinData::GetSelected() { return LocalStorage::GetInt(SelectedKey, DefaultSelection); }
void SkinData::SetOwned(bool owned) { LocalStorage::SetInt(OwnedKey(ID()), owned ? 1 : 0); }
void SkinData::Unlock() { SetOwned(true); }
void SkinData::Lock() { SetOwned(false); }
void SkinData::OnPurchase() {
    SetOwned(true);
    Select();
}
void SkinData::Select() {
    // Must run before the write below, since GetSelected reads the old id from the store. With
    // nothing stored yet, choosing skin 1 reports 28 to 1.
    if (_catalogue) _catalogue->NotifyEquipped(GetSelected(), ID());
    LocalStorage::SetInt(SelectedKey, ID());
    SelectModel();
}

bool SledData::IsPurchased() const { return LocalStorage::GetInt(OwnedKey(ID()), 0) == 1; }
bool SledData::IsSelected() const { return _catalogue && _catalogue->GetSelected() == ID(); }
std::int32_t SledData::GetSelected() { return LocalStorage::GetInt(SelectedKey, DefaultSelection); }
void SledData::SetOwned(bool owned) { LocalStorage::SetInt(OwnedKey(ID()), owned ? 1 : 0); }
void SledData::OnPurchase() {
    SetOwned(true);
    Select();
}
void SledData::Select() {
    LocalStorage::SetInt(SelectedKey, ID());
    // The look may arrive later if it isn't loaded, but the id is already stored by then.
    SelectModel();
}

template <typename Item>
Catalogue<Item>::Catalogue(std::vector<std::unique_ptr<Item>> items, ITemplateLoader<Look>* loader) : _items(std::move(items)) {
    std::vector<Item*> ordered;
    // Null entries are dropped here, so the pointers handed out by Data are never null.
    for (auto& item : _items)
        if (item) ordered.push_back(item.get());
    std::stable_sort(ordered.begin(), ordered.end(), [](Item* a, Item* b) { return a->Index() < b->Index(); });
    for (Item* item : ordered) {
        // emplace doesn't replace an existing entry, so the item that comes first in index order
        // keeps the id. The repeat stays in _items but gets no loader and no catalogue.
        if (!_byId.emplace(item->ID(), item).second) {
            Engine::Log::Error("[Customization] Two catalogue items have the id {}; \"{}\" is left out", item->ID(),
                               item->Name());
            continue;
        }
        _ordered.push_back(item);
        item->_catalogue = this;
        if (loader) item->SetLoader(loader);
        _forwards.push_back(item->OnSelected.Add([this](const Look& look) { OnSelected(look); }));
    }
}

template <typename Item>
std::int32_t Catalogue<Item>::GetSelected() const {
    const std::int32_t stored = Item::GetSelected();
    // A stored 28 without an item 28 yields 0, for example.
    return _byId.contains(stored) ? stored : 0;
}

template <typename Item>
void Catalogue<Item>::GetCurrent(std::function<void(const Look&)> callback) {
    if (Item* item = Selected()) item->GetTemplate(std::move(callback));
    else
        Engine::Log::ErrorOnce("Customization.noselection", "[Customization] The catalogue holds neither the selection nor id 0");
}

// The member bodies above are visible only here, so a new item type needs its own line, matched by
// an extern one in the header.
template class Catalogue<SkinData>;
template class Catalogue<SledData>;

} // namespace Frostmere::Customization
