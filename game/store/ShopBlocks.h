#pragma once
// The store's list of offer blocks. An offer feature builds its block through the ShopBlockKit the
// store shares, registers the block's IShopBlock in the game scene, and drives the block itself;
// the store asks the container for every IShopBlock and lays the shown ones out by their place.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/ui/ScreenKit.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine
namespace Frostmere::UI {
class TweenButton;
}

namespace Frostmere::Store {

class ShopOfferBlockView;

enum class ShopSection { Specials, Boosters };

// A block's place: its section and its rank. Blocks ranked below zero come before the section's
// rows from the data set, the others after them, each by rank; a wide block spans both columns.
struct ShopBlockPlace {
    ShopSection section = ShopSection::Specials;
    int rank = 0;
    bool wide = false;
};

class IShopBlock {
public:
    virtual ~IShopBlock() = default;
    virtual Engine::GameObject& Object() = 0;
    virtual ShopBlockPlace Place() const = 0;
};

// The block's entry, on its own object.
class ShopBlockEntry final : public Engine::Component, public IShopBlock {
public:
    const char* TypeName() const override { return "ShopBlockEntry"; }
    Engine::GameObject& Object() override { return GetGameObject(); }
    ShopBlockPlace Place() const override { return place; }
    ShopBlockPlace place;
};

// The common block's parts.
struct ShopBlockParts {
    ShopBlockEntry& entry;
    Engine::Text& title;
    Engine::Text& countdown;
    Engine::Text& cards;
    UI::TweenButton& buy;
};

// Builds blocks into the store's list with the store's look; each starts hidden. The blocks keep
// their rank's order among the list's objects too, ahead of `before` (the first video tile), so
// the list draws the same whichever feature builds first.
class ShopBlockKit {
public:
    ShopBlockKit(UI::ScreenKit kit, Engine::GameObject& content, Engine::GameObject* before)
        : _kit(std::move(kit)), _content(content), _before(before) {}
    UI::ScreenKit& Kit() { return _kit; }
    // An empty framed block ("Block_" + id) with its band, for an offer that draws its own view into it.
    ShopBlockEntry& Frame(const std::string& id, Engine::Color band, ShopBlockPlace place);
    // The common block: title, countdown, lines and a buy button, shown by a ShopBlockState...
    ShopOfferBlockView& OfferBlock(const std::string& id, Engine::Color band, ShopBlockPlace place);
    // ... or for a view of the offer's own (hidden once that view is added).
    ShopBlockParts OfferBlockParts(const std::string& id, Engine::Color band, ShopBlockPlace place);

private:
    ShopBlockEntry& Build(const std::string& id, Engine::Color band, ShopBlockPlace place);
    UI::ScreenKit _kit;
    Engine::GameObject& _content;
    Engine::GameObject* _before;
    std::vector<ShopBlockEntry*> _built; // in their order among the list's objects
};

} // namespace Frostmere::Store
