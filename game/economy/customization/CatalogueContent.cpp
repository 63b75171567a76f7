/*
 * Keeps the shop's rows in two tables and turns them into either plain looks or item objects. Both
 * results come from the same rows, and an item's template address is the id of its own look, so a
 * loader filled from the looks list can answer the requests the items make. The tables are built
 * on first use and then only read; a call to one of the Shipped functions copies out of them.
 * Items hold a plain pointer to their currency, so that currency must outlive them.
 */
#include "game/economy/customization/CatalogueContent.h"

#include "game/shell/currencies/Currencies.h"

namespace Frostmere::Customization {

namespace {

// Shared by all the skin rows, so a change here recolours the face of the whole table at once.
constexpr Rgb Face{0.95f, 0.80f, 0.66f};

// Rows are filled by position, so the member order must match the braces below. The two flags are
// neighbours of the same type: swapping them still compiles, but "true, false" means paid in gems
// and "false, true" means exclusive. The id becomes part of the storage key (Berry is "skin_3"),
// so changing it would detach the item from what players own; index only decides the order.
struct SkinRow {
    std::int32_t id, index;
    const char* name;
    const char* description;
    std::int32_t price;
    bool gems, exclusive;
    RarityType rarity;
    SkinLook look;
};

// Has no exclusive flag, so sled items keep the default of false in ItemData::Fields. Ids follow
// the same rule as for skins: sled 2 is stored as "sled_2".
struct SledRow {
    std::int32_t id, index;
    const char* name;
    const char* description;
    std::int32_t price;
    bool gems;
    RarityType rarity;
    SledLook look;
};

// Coins for most; the rarest cost gems; one is only ever given.
const std::vector<SkinRow>& Skins() {
    // clang-format off
    static const std::vector<SkinRow> rows = {
        {0, 0, "Pip", "Ready for the first hill.", 0, false, false, RarityType::Default,
         {"skin_pip", {0.15f, 0.35f, 0.75f}, {0.85f, 0.12f, 0.15f}, Face, {0.90f, 0.90f, 0.20f}, HatShape::Cone, Accessory::Scarf, 1.0f}},
        {1, 1, "Mitten", "Warm from ears to toes.", 900, false, false, RarityType::Common,
         {"skin_mitten", {0.90f, 0.45f, 0.15f}, {0.98f, 0.95f, 0.88f}, Face, {0.98f, 0.95f, 0.88f}, HatShape::Bobble, Accessory::Scarf, 1.05f}},
        {2, 2, "Fjord", "Knows every slope by name.", 1500, false, false, RarityType::Common,
         {"skin_fjord", {0.10f, 0.45f, 0.40f}, {0.95f, 0.95f, 0.95f}, Face, {0.75f, 0.10f, 0.12f}, HatShape::Beanie, Accessory::Goggles, 1.0f}},
        {3, 3, "Berry", "Sweet, quick and a little wild.", 2500, false, false, RarityType::Rare,
         {"skin_berry", {0.55f, 0.10f, 0.45f}, {0.95f, 0.55f, 0.75f}, Face, {0.30f, 0.05f, 0.30f}, HatShape::Ears, Accessory::Headphones, 0.95f}},
        {4, 4, "Sir Slide", "Rides in style, always.", 4000, false, false, RarityType::Rare,
         {"skin_sirslide", {0.12f, 0.12f, 0.14f}, {0.85f, 0.72f, 0.20f}, Face, {0.08f, 0.08f, 0.10f}, HatShape::TopHat, Accessory::Cape, 1.0f}},
        {5, 5, "Rocket Rae", "Faster than the forecast.", 6500, false, false, RarityType::Mystic,
         {"skin_rae", {0.85f, 0.85f, 0.88f}, {0.95f, 0.35f, 0.05f}, Face, {0.95f, 0.95f, 0.98f}, HatShape::Helmet, Accessory::Backpack, 1.0f}},
        {6, 6, "Reindeer", "Borrowed the antlers, kept them.", 60, true, false, RarityType::Mystic,
         {"skin_reindeer", {0.45f, 0.28f, 0.15f}, {0.90f, 0.15f, 0.12f}, Face, {0.45f, 0.28f, 0.15f}, HatShape::Hood, Accessory::Antlers, 1.1f}},
        {7, 7, "Frost Queen", "The hill bows to her.", 120, true, false, RarityType::Legendary,
         {"skin_frostqueen", {0.70f, 0.85f, 0.98f}, {0.95f, 0.98f, 1.00f}, Face, {0.85f, 0.75f, 0.25f}, HatShape::Crown, Accessory::Cape, 0.95f}},
        {8, 8, "Snow Angel", "Given to those who finish the winter trail.", 0, false, true, RarityType::Legendary,
         {"skin_snowangel", {0.98f, 0.98f, 1.00f}, {0.75f, 0.85f, 0.98f}, Face, {0.98f, 0.90f, 0.55f}, HatShape::Hood, Accessory::Wings, 1.0f}},
    };
    // clang-format on
    return rows;
}

// Id 0 has to stay in this table, as in the skins' one: the catalogue falls back to it when the
// stored selection is unknown. The values after the shape are length, width, curled front,
// propeller and stripes, so the Toboggan is 2.1 long and 0.7 wide, with a curled front, no
// propeller and two stripes.
const std::vector<SledRow>& Sleds() {
    // clang-format off
    static const std::vector<SledRow> rows = {
        {0, 0, "Woodie", "The sled that started it all.", 0, false, RarityType::Default,
         {"sled_woodie", {0.62f, 0.36f, 0.18f}, {0.75f, 0.78f, 0.82f}, {0.85f, 0.12f, 0.15f}, SledShape::Classic, 1.6f, 0.8f, true, false, 0}},
        {1, 1, "Toboggan", "Long, low and roomy.", 1200, false, RarityType::Common,
         {"sled_toboggan", {0.80f, 0.60f, 0.35f}, {0.40f, 0.25f, 0.12f}, {0.20f, 0.50f, 0.20f}, SledShape::Toboggan, 2.1f, 0.7f, true, false, 2}},
        {2, 2, "Red Racer", "Built for the straight.", 2500, false, RarityType::Rare,
         {"sled_racer", {0.85f, 0.10f, 0.10f}, {0.20f, 0.20f, 0.22f}, {0.98f, 0.98f, 0.98f}, SledShape::Racer, 1.8f, 0.6f, false, false, 3}},
        {3, 3, "Saucer", "Round, spinning, unstoppable.", 3500, false, RarityType::Rare,
         {"sled_saucer", {0.20f, 0.70f, 0.90f}, {0.90f, 0.90f, 0.95f}, {0.98f, 0.80f, 0.10f}, SledShape::Saucer, 1.1f, 1.1f, false, false, 1}},
        {4, 4, "Bobsled", "Shell first, questions later.", 5500, false, RarityType::Mystic,
         {"sled_bobsled", {0.10f, 0.20f, 0.55f}, {0.80f, 0.80f, 0.85f}, {0.95f, 0.85f, 0.20f}, SledShape::Bobsled, 2.0f, 0.8f, true, false, 2}},
        {5, 5, "Propeller Pro", "A propeller for the long flights.", 100, true, RarityType::Legendary,
         {"sled_propeller", {0.95f, 0.75f, 0.10f}, {0.25f, 0.25f, 0.28f}, {0.10f, 0.60f, 0.85f}, SledShape::Rocket, 1.9f, 0.8f, false, true, 4}},
    };
    // clang-format on
    return rows;
}

} // namespace

// Returns copies in table order, which a TableTemplateLoader can take over as its own list.
std::vector<SkinLook> ShippedSkinLooks() {
    std::vector<SkinLook> looks;
    for (const auto& row : Skins()) looks.push_back(row.look);
    return looks;
}

// The sled counterpart; the looks' ids must stay distinct, because a lookup by address stops at
// the first match.
std::vector<SledLook> ShippedSledLooks() {
    std::vector<SledLook> looks;
    for (const auto& row : Sleds()) looks.push_back(row.look);
    return looks;
}

// What a skin's and a sled's catalogue rows share.
template <typename Row>
ItemData::Fields CommonFields(const Row& row, const Currencies& currencies) {
    // Works for both row types because they name these members alike. IsExclusive and
    // UnlockDescription stay at their defaults here; ShippedSkins fills them afterwards.
    ItemData::Fields f;
    f.Index = row.index;
    f.ID = row.id;
    f.Name = row.name;
    f.Description = row.description;
    f.Price = row.price;
    f.Rarity = row.rarity;
    // Chooses which balance the price is taken from: Reindeer costs 60 gems, Mitten 900 coins.
    f.currency = row.gems ? &currencies.Gems() : &currencies.Coins();
    // The link between an item and its look: the loader compares this string exactly with the
    // look's id.
    f.Template = row.look.id;
    return f;
}

std::vector<std::unique_ptr<SkinData>> ShippedSkins(const Currencies& currencies) {
    std::vector<std::unique_ptr<SkinData>> items;
    for (const auto& row : Skins()) {
        ItemData::Fields f = CommonFields(row, currencies);
        f.IsExclusive = row.exclusive;
        // An exclusive skin can't be bought, so its description also tells how it is earned. Snow
        // Angel gets its text here, the other skins an empty string.
        f.UnlockDescription = row.exclusive ? row.description : "";
        // Items can't be copied, so they live behind pointers; their addresses also stay the same
        // when the vector is handed to a catalogue, which keeps raw pointers to them.
        items.push_back(std::make_unique<SkinData>(std::move(f)));
    }
    return items;
}

std::vector<std::unique_ptr<SledData>> ShippedSleds(const Currencies& currencies) {
    std::vector<std::unique_ptr<SledData>> items;
    // No sled needs anything beyond the common fields, so the result goes straight into the item.
    for (const auto& row : Sleds()) items.push_back(std::make_unique<SledData>(CommonFields(row, currencies)));
    return items;
}

} // namespace Frostmere::Customization
