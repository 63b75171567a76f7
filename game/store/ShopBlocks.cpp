/*
 * Builds offer blocks for the store's list and keeps them sorted by rank among the list's objects.
 * The public builders go through Build, which makes the frame, its coloured band and its entry,
 * and finds the block's position; they differ in what they add and in whether the block is left
 * hidden. Build keeps its own sorted record of the entries and derives the sibling index from it,
 * so blocks made elsewhere take no part in the order.
 */
#include "game/store/ShopBlocks.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/store/offers/OfferBlocks.h"
#include "game/ui/TweenButton.h"

#include <algorithm>

namespace Frostmere::Store {

using UI::Palette::GreenShade;
using UI::ScreenKit;

namespace {
constexpr Engine::Vector2 RowSize{520, 100};
constexpr Engine::Vector2 WideSize{1080, 210};
} // namespace

ShopBlockEntry& ShopBlockKit::Frame(const std::string& id, Engine::Color band, ShopBlockPlace place) {
    auto& entry = Build(id, band, place);
    entry.Object().SetActive(false);
    return entry;
}

// Leaves the block active; hiding it is up to the caller, once its parts are in place.
ShopBlockEntry& ShopBlockKit::Build(const std::string& id, Engine::Color band, ShopBlockPlace place) {
    const auto size = place.wide ? WideSize : RowSize;
    auto& frame = _kit.Panel(_content, "Block_" + id, size);
    auto& stripe = _kit.Builder().CreateImage(frame, "Band", "panel", band);
    ScreenKit::Place(stripe.GetGameObject(), {0, 0.5f}, {0, 0}, {12, size.y}, {0, 0.5f});
    // The band is decoration and must not catch touches meant for the block.
    stripe.SetRaycastTarget(false);
    auto& entry = frame.AddComponent<ShopBlockEntry>();
    entry.place = place;
    // Finds the first block of a strictly higher rank. With ranks 1 and 3 built, a new 2 goes
    // before the 3, while another 3 goes to the end, so equal ranks keep their building order. The
    // section is not compared.
    auto next = std::find_if(_built.begin(), _built.end(), [&](ShopBlockEntry* e) { return e->place.rank > place.rank; });
    if (next != _built.end()) frame.SetSiblingIndex((*next)->Object().SiblingIndex());
    else if (_before) frame.SetSiblingIndex(_before->SiblingIndex());
    // The same position is used in the record as among the siblings; if the two parted, later
    // blocks would be placed against the wrong neighbour.
    _built.insert(next, &entry);
    return entry;
}

ShopBlockParts ShopBlockKit::OfferBlockParts(const std::string& id, Engine::Color band, ShopBlockPlace place) {
    // The parts below are laid out for the 520 by 100 row, so a wide request is turned down.
    place.wide = false;
    auto& entry = Build(id, band, place);
    auto& row = entry.Object();
    auto& name = _kit.Label(row, "Title", "", 30, UI::Palette::Ink, true, false);
    ScreenKit::Place(name.GetGameObject(), {0, 1}, {24, -8}, {290, 40}, {0, 1});
    // Long titles shrink rather than run under the countdown.
    name.SetBestFit(true, 18, 30);
    auto& lines = _kit.Label(row, "Cards", "", 20, UI::Palette::OrangeShade, true, false);
    ScreenKit::Place(lines.GetGameObject(), {0, 0}, {24, 8}, {300, 48}, {0, 0});
    // Hung from the right edge, the countdown starts at 520 - 16 - 180 = 324, ten past the title's
    // end at 24 + 290 = 314.
    auto& countdown = _kit.Label(row, "Countdown", "", 22, UI::Palette::RedShade, true, false);
    ScreenKit::Place(countdown.GetGameObject(), {1, 1}, {-16, -2}, {180, 26}, {1, 1});
    // The button's top is at 6 + 64 = 70, two below the countdown's lower edge at 100 - 2 - 26 =
    // 72.
    auto& buy = _kit.Button(row, "Buy", "...", UI::Palette::Green, GreenShade, {180, 64}, 28);
    ScreenKit::Place(buy.GetGameObject(), {1, 0}, {-16, 6}, {180, 64}, {1, 0});
    return {entry, name, countdown, lines, buy};
}

ShopOfferBlockView& ShopBlockKit::OfferBlock(const std::string& id, Engine::Color band, ShopBlockPlace place) {
    auto parts = OfferBlockParts(id, band, place);
    auto& row = parts.entry.Object();
    auto& view = row.AddComponent<ShopOfferBlockView>();
    view.Bind(&parts.title, &parts.countdown, &parts.cards, &parts.buy);
    // Hidden after the view is added and bound; OfferBlockParts itself returns the row still
    // active.
    row.SetActive(false);
    return view;
}

} // namespace Frostmere::Store
