/*
 * Finds the pictures of rewards and chests by turning an enumeration value into a text key and
 * looking it up in one of three sprite lists. ShippedSpriteLibrary fills the lists through the
 * same KeyOf functions that the service uses for its look-ups, so both sides agree on the keys.
 * The installer registers one shared service over them, and GetIcon chooses which list answers for
 * a given reward entry.
 */
#include "game/economy/rewards/ui/SpriteLibrary.h"

#include "engine/di/ContainerBuilder.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/economy/customization/Catalogues.h"

namespace Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary {

const Engine::Sprite* SpriteLibraryConfig::GetSprite(const std::string& key) const {
    // The first call fills the mutable table although the method is const, so first calls from
    // several threads would need a lock. Entries with an empty key are left out.
    if (!_lookup) {
        _lookup.emplace();
        _lookup->reserve(_entries.size());
        // A later entry under the same key replaces an earlier one.
        for (const auto& entry : _entries)
            if (!entry.Key.empty()) (*_lookup)[entry.Key] = entry.Sprite;
    }
    const auto it = _lookup->find(key);
    return it == _lookup->end() ? nullptr : it->second;
}

std::string KeyOf(RewardType type) { return Frostmere::Runtime::Features::Rewards::RewardTypeName(type); }

// 3 gives "Chest3" and 0 gives "None", while a value outside the range, such as 7, gives "7".
std::string KeyOf(ChestType type) {
    const auto value = static_cast<std::int32_t>(type);
    if (value == 0) return "None";
    if (value >= 1 && value <= 6) return "Chest" + std::to_string(value);
    return std::to_string(value);
}

const Engine::Sprite* SpriteLibraryService::From(const std::shared_ptr<SpriteLibraryConfig>& list, const std::string& key) {
    // A store may leave a list out; its look-ups then give null, just like a missing key.
    return list ? list->GetSprite(key) : nullptr;
}

const Engine::Sprite* SpriteLibraryService::GetRewardSprite(RewardType type) const {
    return From(_store.RewardSprites, KeyOf(type));
}
const Engine::Sprite* SpriteLibraryService::GetChestSprite(ChestType type) const {
    return From(_store.ChestSprites, KeyOf(type));
}
const Engine::Sprite* SpriteLibraryService::GetChestOpenSprite(ChestType type) const {
    return From(_store.ChestOpenSprites, KeyOf(type));
}

// The factory captures its own copy of the store, so it does not depend on the installer staying
// alive. The copies share the same lists and their look-up tables.
void SpriteLibraryInstaller::Install(Engine::ContainerBuilder& builder) {
    // clang-format off
    builder.Register<SpriteLibraryService>(Engine::Lifetime::Single, [store = _store](Engine::Container&) {
        return std::make_unique<SpriteLibraryService>(store);
    }).AsSelf();
    // clang-format on
}

// The lists keep plain pointers to the sprites, so those must outlive the store. All six chest
// types share one closed and one open picture, and a kind absent from the table below has no
// sprite.
SpriteLibraryStore ShippedSpriteLibrary(const Engine::SpriteAtlas& atlas) {
    using Frostmere::Runtime::Features::Rewards::RewardType;
    const std::pair<RewardType, const char*> rewards[] = {
        {RewardType::Coins, "coin"},
        {RewardType::Gems, "gem"},
        {RewardType::Diamonds, "diamond"},
        {RewardType::Tickets, "ticket"},
        {RewardType::EventCurrency, "snowflake"},
        {RewardType::AutoTripleRewards, "triple_coins"},
        {RewardType::Skin, "rider"},
        {RewardType::DoubleRocketBoosterConsumableTime, "rocket"},
    };
    std::vector<SpriteEntry> rewardEntries, closed, open;
    for (const auto& [type, name] : rewards) rewardEntries.push_back({KeyOf(type), atlas.Find(name)});
    for (int i = 1; i <= 6; ++i) {
        closed.push_back({KeyOf(static_cast<ChestType>(i)), atlas.Find("chest")});
        open.push_back({KeyOf(static_cast<ChestType>(i)), atlas.Find("chest_open")});
    }
    return {std::make_shared<SpriteLibraryConfig>(std::move(rewardEntries)),
            std::make_shared<SpriteLibraryConfig>(std::move(closed)), std::make_shared<SpriteLibraryConfig>(std::move(open))};
}

const Engine::Sprite* GetIcon(const Frostmere::Runtime::Features::Rewards::RewardEntry& entry,
                              const SpriteLibraryService& sprites, const Customization::SkinsDatabase* skins,
                              const Engine::SpriteAtlas* atlas) {
    if (entry.Type != RewardType::Skin) return sprites.GetRewardSprite(entry.Type);
    // A named chest type ends the search here, even when its sprite is null.
    if (entry.ChestType != ChestType::None) return sprites.GetChestSprite(entry.ChestType);
    if (skins && atlas)
        if (const auto* skin = skins->Find(entry.Amount); skin && !skin->Icon().empty())
            if (const auto* icon = atlas->Find(skin->Icon())) return icon;
    return sprites.GetRewardSprite(RewardType::Skin);
}

} // namespace Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary
