#pragma once
// Catalogue items: rider skins and sleds that the player owns or not, one of each selected, each
// with a price and a look that is loaded on demand (once, shared by every request).
#include "game/shell/events/IEvent.h"
#include "game/shell/storage/AssetWithIcon.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere {
class Currency;
}

namespace Frostmere::Customization {

enum class RarityType : std::int32_t { Default = 0, Common = 1, Rare = 2, Mystic = 3, Legendary = 4 };

// Loads the look at an address; done(null) on failure. May answer at once or later.
template <typename T>
class ITemplateLoader {
public:
    virtual ~ITemplateLoader() = default;
    virtual void Load(const std::string& address, std::function<void(const T*)> done) = 0;
};

// "Failed to load sledge prefab", once per reason.
void LogFailedTemplateLoad();

class SkinData;
class SledData;

// What an item is: the shop asks the item, not a chain of casts.
enum class ItemKind { Skin, Sled };

class ItemData : public AssetWithIcon {
public:
    struct Fields {
        std::int32_t Index = 0;
        std::string Name, Description;
        std::int32_t ID = 0;
        std::int32_t Price = 0;
        bool IsExclusive = false;
        std::string UnlockDescription;
        RarityType Rarity = RarityType::Default;
        Currency* currency = nullptr;
        std::string Template; // the look's address
    };

    explicit ItemData(Fields fields) : _f(std::move(fields)) {}
    ~ItemData() override = default;
    ItemData(const ItemData&) = delete;
    ItemData& operator=(const ItemData&) = delete;

    std::int32_t Index() const { return _f.Index; }
    std::int32_t ID() const { return _f.ID; }
    std::int32_t Price() const { return _f.Price; }
    const std::string& Name() const { return _f.Name; }
    const std::string& Description() const { return _f.Description; }
    const std::string& UnlockDescription() const { return _f.UnlockDescription; }
    bool IsExclusive() const { return _f.IsExclusive; }
    RarityType Rarity() const { return _f.Rarity; }
    Currency* GetCurrency() const { return _f.currency; }
    const std::string& Template() const { return _f.Template; }

    bool IsLockedExclusive() const { return _f.IsExclusive && !IsPurchased(); }
    bool HaveEnoughtCurrency() const;
    bool Purchase() { return Purchase("skin_purchase", "skin_purchase", "shop"); }
    // Spend and ownership are one committed step: a crash leaves the item bought and paid for,
    // or neither.
    bool Purchase(const std::string& buttonID, const std::string& buttonName, const std::string& location);

    virtual ItemKind Kind() const = 0;
    // The item as a skin or a sled; none when it is the other.
    SkinData* AsSkin();
    SledData* AsSled();

    virtual bool IsPurchased() const = 0;
    virtual bool IsSelected() const = 0;
    virtual void Select() = 0;
    virtual void ClearCache() = 0;

protected:
    virtual void OnPurchase() = 0;
    // Takes ownership back after a purchase that could not be saved.
    virtual void SetOwned(bool owned) = 0;

private:
    Fields _f;
};

template <typename T>
class ItemDataOf : public ItemData {
public:
    using Look = T;
    using ItemData::ItemData;

    void SetLoader(ITemplateLoader<T>* loader) { _loader = loader; }

    // The look, at once when it is loaded; otherwise when the one load in flight ends.
    void GetTemplate(std::function<void(const T&)> callback) {
        if (callback) _waiting.push_back(std::move(callback));
        if (_model) {
            Answer();
            return;
        }
        if (_loading || !_loader) return;
        _loading = true;
        auto alive = std::weak_ptr<bool>(_alive);
        _loader->Load(Template(), [this, alive](const T* result) {
            if (alive.expired()) return;
            OnTemplateLoaded(result);
        });
    }
    bool IsLoading() const { return _loading; }
    const T* Model() const { return _model.get(); }

    void ClearCache() override {
        _model.reset();
        _waiting.clear();
        _loading = false;
        OnSelected.Clear();
    }

    CallbackList<const T&> OnSelected;

protected:
    void SelectModel() {
        if (_model) OnSelected(*_model);
        else GetTemplate([this](const T& model) { OnSelected(model); });
    }

private:
    // A failed load keeps the callbacks waiting for a later one.
    void OnTemplateLoaded(const T* result) {
        _loading = false;
        if (!result) {
            LogFailedTemplateLoad();
            return;
        }
        _model = std::make_unique<T>(*result);
        Answer();
    }
    void Answer() {
        auto waiting = std::move(_waiting);
        _waiting.clear();
        for (auto& callback : waiting) callback(*_model);
    }

    ITemplateLoader<T>* _loader = nullptr;
    std::unique_ptr<T> _model;
    std::vector<std::function<void(const T&)>> _waiting;
    bool _loading = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Frostmere::Customization
