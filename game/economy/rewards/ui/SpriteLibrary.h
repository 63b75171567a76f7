#pragma once
// The one place screens take the pictures of reward kinds and chests from: keyed sprite lists
// (a reward list and the closed and opened chest lists) behind one service, so that a feature
// names a kind and never holds sprites of its own.
#include "game/economy/customization/CataloguesFwd.h"
#include "engine/di/IInstaller.h"
#include "game/economy/rewards/RewardModel.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {
struct Sprite;
class SpriteAtlas;
} // namespace Engine

namespace Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary {

using Frostmere::Runtime::Features::Rewards::ChestType;
using Frostmere::Runtime::Features::Rewards::RewardType;

struct SpriteEntry {
    std::string Key;
    const Engine::Sprite* Sprite = nullptr;
};

class SpriteLibraryConfig {
public:
    SpriteLibraryConfig() = default;
    explicit SpriteLibraryConfig(std::vector<SpriteEntry> entries) : _entries(std::move(entries)) {}
    // Null for a key that is missing or has no sprite. The table is built on the first look-up;
    // entries changed later are not seen.
    const Engine::Sprite* GetSprite(const std::string& key) const;

private:
    std::vector<SpriteEntry> _entries;
    mutable std::optional<std::unordered_map<std::string, const Engine::Sprite*>> _lookup;
};

struct SpriteLibraryStore {
    std::shared_ptr<SpriteLibraryConfig> RewardSprites, ChestSprites, ChestOpenSprites;
};

// The kind's enumeration name ("Coins", "Chest3"), or its number for a value without one.
std::string KeyOf(RewardType type);
std::string KeyOf(ChestType type);

class SpriteLibraryService {
public:
    explicit SpriteLibraryService(SpriteLibraryStore store) : _store(std::move(store)) {}
    const Engine::Sprite* GetRewardSprite(RewardType type) const;
    const Engine::Sprite* GetChestSprite(ChestType type) const;
    const Engine::Sprite* GetChestOpenSprite(ChestType type) const;

private:
    static const Engine::Sprite* From(const std::shared_ptr<SpriteLibraryConfig>& list, const std::string& key);
    SpriteLibraryStore _store;
};

class SpriteLibraryInstaller final : public Engine::IInstaller {
public:
    explicit SpriteLibraryInstaller(SpriteLibraryStore store) : _store(std::move(store)) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    SpriteLibraryStore _store;
};

// The game's own lists over the code-drawn icon atlas: every reward kind and all six chests.
SpriteLibraryStore ShippedSpriteLibrary(const Engine::SpriteAtlas& atlas);

// An entry's own picture: a skin entry shows its chest when it names a chest type, else the
// skin's icon (the skin kind's sprite when the catalogue has no icon for it); any other kind
// shows its kind's sprite.
const Engine::Sprite* GetIcon(const Frostmere::Runtime::Features::Rewards::RewardEntry& entry,
                              const SpriteLibraryService& sprites, const Customization::SkinsDatabase* skins,
                              const Engine::SpriteAtlas* atlas);

} // namespace Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary
