#pragma once
// The skins and the sleds: items ordered by index, found by id, one selected; ownership and
// selection live in the key-value store.
#include "game/economy/customization/ItemData.h"
#include "game/economy/customization/Looks.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere::Customization {

template <typename Item>
class Catalogue;

class SkinData final : public ItemDataOf<SkinLook> {
public:
    ItemKind Kind() const override { return ItemKind::Skin; }
    static constexpr std::int32_t DefaultSelection = 28;
    using ItemDataOf::ItemDataOf;
    bool IsPurchased() const override;
    bool IsSelected() const override;
    void Select() override;
    // Owned without being worn (a reward); Lock takes it back.
    void Unlock();
    void Lock();
    // The stored selection as it is, default 28.
    static std::int32_t GetSelected();
    static std::string OwnedKey(std::int32_t id) { return "skin_" + std::to_string(id); }
    static constexpr const char* SelectedKey = "skin_selected";

protected:
    void OnPurchase() override;
    void SetOwned(bool owned) override;

private:
    friend class Catalogue<SkinData>;
    Catalogue<SkinData>* _catalogue = nullptr;
};

class SledData final : public ItemDataOf<SledLook> {
public:
    ItemKind Kind() const override { return ItemKind::Sled; }
    static constexpr std::int32_t DefaultSelection = 0;
    using ItemDataOf::ItemDataOf;
    bool IsPurchased() const override;
    bool IsSelected() const override;
    void Select() override;
    static std::int32_t GetSelected();
    // Owned without a purchase: the sled a level gives (its "NEW SLED!" reveal).
    void Unlock() { SetOwned(true); }
    static std::string OwnedKey(std::int32_t id) { return "sled_" + std::to_string(id); }
    static constexpr const char* SelectedKey = "sled_selected";

protected:
    void OnPurchase() override;
    void SetOwned(bool owned) override;

private:
    friend class Catalogue<SledData>;
    Catalogue<SledData>* _catalogue = nullptr;
};

template <typename Item>
class Catalogue {
public:
    using Look = typename Item::Look;
    // The old and the new skin id of a change of skin, for analytics.
    using EquippedListener = std::function<void(std::int32_t oldId, std::int32_t newId)>;

    // Items ordered by Index (equal indexes keep their order); a repeated ID is an authoring
    // error: the first item keeps it and the repeat is left out with an error line.
    explicit Catalogue(std::vector<std::unique_ptr<Item>> items, ITemplateLoader<Look>* loader = nullptr);
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    const std::vector<Item*>& Data() const { return _ordered; }
    Item* Find(std::int32_t id) const {
        auto it = _byId.find(id);
        return it == _byId.end() ? nullptr : it->second;
    }
    int Count() const { return static_cast<int>(_ordered.size()); }
    // The stored selection when the catalogue holds it, else 0.
    std::int32_t GetSelected() const;
    Item* Selected() const { return Find(GetSelected()); }
    // The look of the selected item, when it has loaded.
    void GetCurrent(std::function<void(const Look&)> callback);

    void SetEquippedListener(EquippedListener listener) { _equipped = std::move(listener); }
    void NotifyEquipped(std::int32_t oldId, std::int32_t newId) const {
        if (_equipped) _equipped(oldId, newId);
    }

    CallbackList<const Look&> OnSelected;

private:
    std::vector<std::unique_ptr<Item>> _items;
    std::vector<Item*> _ordered;
    std::map<std::int32_t, Item*> _byId;
    EquippedListener _equipped;
    std::vector<Engine::Connection> _forwards; // last: released first
};

using SkinsDatabase = Catalogue<SkinData>;
using SledsDatabase = Catalogue<SledData>;

// The events of what the player wears, rides and has bought.
struct SkinChangedEvent : IEvent {
    const SkinLook* skin = nullptr;
    SkinChangedEvent() = default;
    explicit SkinChangedEvent(const SkinLook& s) : skin(&s) {}
};
struct SkinPurchasedEvent : IEvent {
    SkinData* skinData = nullptr;
    SkinPurchasedEvent() = default;
    explicit SkinPurchasedEvent(SkinData& d) : skinData(&d) {}
};
struct SledChangedEvent : IEvent {
    const SledLook* sled = nullptr;
    SledChangedEvent() = default;
    explicit SledChangedEvent(const SledLook& s) : sled(&s) {}
};

// Answers every request at once from a table of looks (the shipped catalogue's own).
template <typename T>
class TableTemplateLoader final : public ITemplateLoader<T> {
public:
    explicit TableTemplateLoader(std::vector<T> looks) : _looks(std::move(looks)) {}
    void Load(const std::string& address, std::function<void(const T*)> done) override {
        for (const T& look : _looks)
            if (look.id == address) return done(&look);
        done(nullptr);
    }

private:
    std::vector<T> _looks;
};

extern template class Catalogue<SkinData>;
extern template class Catalogue<SledData>;

inline SkinData* ItemData::AsSkin() { return Kind() == ItemKind::Skin ? static_cast<SkinData*>(this) : nullptr; }
inline SledData* ItemData::AsSled() { return Kind() == ItemKind::Sled ? static_cast<SledData*>(this) : nullptr; }

} // namespace Frostmere::Customization
