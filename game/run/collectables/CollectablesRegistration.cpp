/*
 * Gives the component registry a reader for each pickup kind, which fills a new component from its
 * scene JSON. The readers are layered: ReadBase sets the shared fields, ReadCurrency adds the
 * currency ones on top, and each lambda adds what its own kind needs. Numeric fields pass their
 * current value as the fallback, so the defaults live in the pickup classes and not here.
 */
#include "game/run/collectables/CollectablesRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/run/collectables/BoosterCollectable.h"
#include "game/run/collectables/GiftCurrencyCollectable.h"
#include "game/run/collectables/MagnetCollectable.h"

#include <algorithm>

namespace Frostmere::Runtime::Features::Collectables {

namespace {

using Engine::Fields::Float;
using Engine::Fields::Int;
using Engine::Fields::String;
using json = nlohmann::json;

// Fields every pickup shares: its id, radius, and the children that show it.
void ReadBase(CollectableBase& pickup, const json& j) {
    const std::string id = String(j, "id");
    // A missing id passes without a warning; only text that is present but does not parse is
    // reported, once per distinct text.
    if (auto guid = SerializableGuid::Parse(id)) pickup.SetID(*guid);
    else if (!id.empty())
        Engine::Log::WarningOnce("pickup_id_" + id, "[Collectables] A pickup id \"{}\" does not read; it keeps none", id);
    // GetInRadius squares the sum of two radii, where a negative sum would pass for a positive
    // one: -2 and 1 give -1, which squares to 1. Hence the floor at 0.
    pickup._radius = std::max(0.0f, Float(j, "radius", pickup._radius));
    Engine::GameObject& object = pickup.GetGameObject();
    // A child that is not found leaves the reference unset, which the visuals check for before
    // each use.
    if (auto* mesh = object.FindChild(String(j, "mesh", "Visual"))) pickup._visuals._mesh = mesh;
    // The idle effect has no default child name, unlike the mesh, so the lookup runs only when the
    // data names one.
    if (const std::string idle = String(j, "idleFX"); !idle.empty())
        if (auto* fx = object.FindChild(idle)) pickup._visuals._idleFX = fx;
}

void ReadCurrency(CurrencyCollectable& pickup, const json& j) {
    ReadBase(pickup, j);
    pickup._currencyId = String(j, "currency", pickup._currencyId);
    // A negative amount would take currency away; authored data never means that.
    pickup._amount = std::max(0, Int(j, "amount", pickup._amount));
    auto& audio = pickup._collectAudioSettings;
    audio._pitchCollectedWindow = Float(j, "pitchWindow", audio._pitchCollectedWindow);
    audio._basePitch = Float(j, "basePitch", audio._basePitch);
    audio._pitchPerCollected = Float(j, "pitchStep", audio._pitchPerCollected);
}

} // namespace

void RegisterCollectables(Engine::ComponentRegistry& registry) {
    registry.Register<CurrencyCollectable>(
        "CurrencyCollectable", [](CurrencyCollectable& p, const json& j, Engine::SceneReadContext&) { ReadCurrency(p, j); });
    registry.Register<GiftCurrencyCollectable>("GiftCurrencyCollectable", [](GiftCurrencyCollectable& p, const json& j,
                                                                             Engine::SceneReadContext&) {
        ReadCurrency(p, j);
        // Only the exact text "Event" selects the event kind; any other value, a misspelling
        // included, becomes Standard.
        p._giftType = String(j, "giftType", "Standard") == "Event" ? GiftCollectableType::Event : GiftCollectableType::Standard;
    });
    registry.Register<BoosterCollectable>("BoosterCollectable",
                                          [](BoosterCollectable& p, const json& j, Engine::SceneReadContext&) {
                                              ReadBase(p, j);
                                              // Out-of-range levels are pulled to the nearest end:
                                              // 150 reads as 100 and -3 as 0.
                                              p._level = std::clamp(Int(j, "level", p._level), 0, 100);
                                          });
    registry.Register<Magnet::MagnetCollectable>(
        "MagnetCollectable", [](Magnet::MagnetCollectable& p, const json& j, Engine::SceneReadContext&) { ReadBase(p, j); });
}

} // namespace Frostmere::Runtime::Features::Collectables
