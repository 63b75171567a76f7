/*
 * Binds the component names used in scene files to types, each custom reader copying JSON fields
 * into a new component. Optional fields fall back to the member's current value, so a missing key
 * keeps the default from the class. Links to other objects are read as strings at once but looked
 * up in AfterLoad callbacks, when the named objects can be found. RegisterWorldComponents is the
 * entry point and passes the same registry to the grass, prop and hill groups.
 */
#include "game/world/WorldRegistration.h"

#include "game/world/ActionCamera.h"
#include "game/world/Boosters.h"
#include "game/world/FinishFX.h"
#include "game/world/HillRegistration.h"
#include "game/world/ParallaxCamera.h"
#include "game/world/SurfaceModifiers.h"
#include "game/world/TrailCleaner.h"
#include "game/world/WorldProps.h"
#include "game/world/WorldTriggers.h"
#include "game/world/grass/GrassRegistration.h"
#include "game/world/hazards/HazardTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

#include "engine/core/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Frostmere {
namespace {

// Arrows pointing up the texture, each frame a step further along.
std::vector<Engine::TexturePtr> ChevronFrames(int frames, const Engine::Color& arrow, const Engine::Color& background) {
    constexpr int Size = 32;
    std::vector<Engine::TexturePtr> out;
    for (int f = 0; f < frames; ++f) {
        auto t = std::make_shared<Engine::Texture>(Size, Size);
        // One full cycle moves the pattern by half the texture, which is its repeat length. Four
        // frames shift by 0, 4, 8 and 12 pixels; a fifth would shift by 16 and look like the
        // first, so the loop has no jump.
        const int shift = f * Size / (2 * frames);
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                // The distance from the centre column bends each band into an arrow with a repeat
                // of 16 rows. Adding 4 * Size keeps the left side of % positive: y minus the
                // distance can be -16 and the shift at most 15, and a negative remainder would
                // break the test below.
                const int v = (y - std::abs(x - Size / 2) + 4 * Size - shift) % (Size / 2);
                // Size / 6 is 5, so 5 of each 16 rows are arrow. In the centre column the arrow
                // covers rows 0 to 4 at shift 0 and rows 4 to 8 at shift 4, which is the upward
                // motion.
                t->SetPixel(x, y, v < Size / 6 ? arrow : background);
            }
        t->Apply();
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<std::string> Strings(const nlohmann::json& j, const char* key) {
    std::vector<std::string> out;
    // A missing key or a value that is not an array gives an empty list, and entries that are not
    // strings are skipped without a warning.
    if (auto it = j.find(key); it != j.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_string()) out.push_back(p.get<std::string>());
    return out;
}

// Shared by FinishFX and FinishFirework, so both understand the same sound keys. A negative
// distance becomes 0.
void ReadFinishFX(FinishFX& fx, const nlohmann::json& j) {
    fx._soundClip = Engine::Fields::String(j, "sound", fx._soundClip);
    fx._soundMaxDistance = std::max(Engine::Fields::Float(j, "soundMaxDistance", fx._soundMaxDistance), 0.0f);
}

// Takes the base type so that Booster and RampBooster read the same keys; a field added here
// reaches both.
void ReadBooster(Booster& b, const nlohmann::json& j) {
    using namespace Engine::Fields;
    // A negative wait becomes 0, while the force keeps its sign.
    b._wait = std::max(Float(j, "wait", b._wait), 0.0f);
    b._forceDirection = Vec3(j, "forceDirection", b._forceDirection);
    b._force = Float(j, "force", b._force);
    b._forceReductionDivisor = Float(j, "forceReductionDivisor", b._forceReductionDivisor);
    b._fastThreshold = Float(j, "fastThreshold", b._fastThreshold);
    b._soundClip = String(j, "sound", b._soundClip);
    b._soundFastClip = String(j, "soundFast", b._soundFastClip);
}

// Props and triggers that the level scenes place.
void RegisterPropComponents(Engine::ComponentRegistry& registry) {
    using namespace Engine::Fields;
    using Ctx = Engine::SceneReadContext;
    registry.Register<Booster>("Booster", [](Booster& b, const nlohmann::json& j, Ctx&) { ReadBooster(b, j); });
    registry.Register<RampBooster>("RampBooster", [](RampBooster& b, const nlohmann::json& j, Ctx&) { ReadBooster(b, j); });
    registry.Register<FlagAnimation>("FlagAnimation", [](FlagAnimation& f, const nlohmann::json& j, Ctx&) {
        f._startAngle = Float(j, "startAngle", f._startAngle);
        // Durations are held at 0 or above before they reach the tweens.
        f._duration = std::max(Float(j, "duration", f._duration), 0.0f);
        f._punchSoundClip = String(j, "punchSound", f._punchSoundClip);
        // Swing scales a hit down to this speed, so a negative limit would reverse the direction
        // of the swing; 0 removes the swing.
        f._punchVelocityClamp = std::max(Float(j, "punchVelocityClamp", f._punchVelocityClamp), 0.0f);
        f._punchStrength = Float(j, "punchStrength", f._punchStrength);
        f._punchDuration = std::max(Float(j, "punchDuration", f._punchDuration), 0.0f);
        f._punchFrequency = std::clamp(Int(j, "punchFrequency", f._punchFrequency), 0, 100);
    });
    registry.Register<HighscoreFlagTrigger>("HighscoreFlagTrigger");
    registry.Register<TriggerEvents>("TriggerEvents", [](TriggerEvents& t, const nlohmann::json& j, Ctx& ctx) {
        t._tag = String(j, "tag", t._tag);
        t._oncePerRun = Bool(j, "oncePerRun", t._oncePerRun);
        // Negative counts become 0, which fires at each counted contact just as 1 does.
        t._timesToProc = std::max(Int(j, "timesToProc", t._timesToProc), 0);
        // "starts": the hazards an entry sets going.
        const auto starts = Strings(j, "starts");
        if (starts.empty()) return;
        // The callback holds the component and the context by reference, so both must still exist
        // when it runs. The path list is copied because the local one is gone by then.
        ctx.AfterLoad([&t, &ctx, starts] {
            for (const auto& path : starts) {
                auto* o = ctx.FindObject(path);
                HazardStartRef hazard = o ? HazardStartRef::On(*o) : HazardStartRef{};
                if (!hazard) {
                    Engine::Log::Warning("[TriggerEvents] \"{}\" has no hazard to start.", path);
                    // One bad path does not stop the rest of the list from being wired.
                    continue;
                }
                // Keep stores the connection in the component. AddOnEnterListener returns it as
                // the listener's lifetime, so dropping it here would unhook the hazard at once.
                t.Keep(t.AddOnEnterListener([hazard](Engine::Collider&) {
                    // The reference is resolved at each entry, because the hazard may have been
                    // destroyed since loading.
                    if (auto* h = hazard.Get()) h->StartHazard();
                }));
            }
        });
    });
    registry.Register<OnCollisionTrigger>("OnCollisionTrigger", [](OnCollisionTrigger& t, const nlohmann::json& j, Ctx& ctx) {
        t._tag = String(j, "tag", t._tag);
        // "passTo": the object whose receiver gets each contact.
        const std::string to = String(j, "passTo");
        if (to.empty()) return;
        ctx.AfterLoad([&t, &ctx, to] {
            auto* o = ctx.FindObject(to);
            // The lookup is by interface, so any component on the object that implements
            // ICollisionReceiver can take the contacts. A missing object and an object without a
            // receiver both end in the warning below.
            if (auto* found = o ? o->GetComponent<ICollisionReceiver>() : nullptr) {
                Engine::Ref<ICollisionReceiver> receiver(found);
                // The listener captures a Ref and not the raw pointer, so a contact after the
                // receiver is destroyed is dropped.
                t.Keep(t._onTrigger.Add([receiver](const Engine::Collision& collision) {
                    if (auto* r = receiver.Get()) r->OnRelayedCollision(collision);
                }));
                return;
            }
            Engine::Log::Warning("[OnCollisionTrigger] \"{}\" takes no contacts.", to);
        });
    });
    registry.Register<TextureChanger>("TextureChanger", [](TextureChanger& t, const nlohmann::json& j, Ctx& ctx) {
        // The floor of 0.01 seconds keeps TextureChanger's self-repeating delayed call from
        // running with no delay.
        t._timeBetweenChange = std::max(Float(j, "timeBetweenChange", t._timeBetweenChange), 0.01f);
        const std::string renderer = String(j, "rampRenderer");
        // "chevrons": frames of arrows running up the board, drawn here in two colours.
        if (const int frames = std::clamp(Int(j, "chevrons", 0), 0, 16); frames > 0)
            t._textures = ChevronFrames(frames, ColorValue(j, "color", {1, 0.55f, 0.1f, 1}),
                                        ColorValue(j, "background", {0.1f, 0.1f, 0.12f, 1}));
        // A single dot means the renderer on the same object. It is looked up later in
        // TextureChanger::OnEnable, so the order of components in the scene file does not matter
        // here.
        t._useOwnRenderer = renderer == ".";
        if (t._useOwnRenderer) return;
        ctx.AfterLoad([&t, &ctx, renderer] {
            // An empty or unknown name leaves the renderer unset, and TextureChanger::OnEnable
            // then warns and switches the component off.
            if (auto* o = renderer.empty() ? nullptr : ctx.FindObject(renderer))
                t._rampRenderer = o->GetComponent<Engine::MeshRenderer>();
        });
    });
    registry.Register<IceFactorModifier>("IceFactorModifier", [](IceFactorModifier& m, const nlohmann::json& j, Ctx&) {
        const int mode = Int(j, "mode", static_cast<int>(m._mode));
        // The range is checked before the cast, so a number outside 0 to 2 keeps the current mode.
        if (mode >= 0 && mode <= 2) m._mode = static_cast<IceFactorModifier::ModifierMode>(mode);
        m._value = Float(j, "value", m._value);
    });
    registry.Register<ConstantRotation>("ConstantRotation", [](ConstantRotation& r, const nlohmann::json& j, Ctx&) {
        r._speed = Vec3(j, "speed", r._speed);
        r._offsetBasedOnZ = Float(j, "offsetBasedOnZ", r._offsetBasedOnZ);
    });
    registry.Register<ConstantWaving>("ConstantWaving", [](ConstantWaving& w, const nlohmann::json& j, Ctx&) {
        w._amplitude = Float(j, "amplitude", w._amplitude);
        w._frequency = Float(j, "frequency", w._frequency);
        w._scale = Float(j, "scale", w._scale);
    });
    registry.Register<ConstantForce>("ConstantForce", [](ConstantForce& f, const nlohmann::json& j, Ctx&) {
        f._force = Vec3(j, "force", f._force);
        const int mode = Int(j, "forceMode", static_cast<int>(f._forceMode));
        // As with the ice modes, a number outside 0 to 3 keeps the current force mode.
        if (mode >= 0 && mode <= 3) f._forceMode = static_cast<Engine::ForceMode>(mode);
    });
    registry.Register<JointFixer>("JointFixer", [](JointFixer& f, const nlohmann::json& j, Ctx&) {
        // Read in the space OnEnable applies it in: local to the connected body, or world space
        // when the joint has none.
        f._anchorPosition = Vec3(j, "anchorPosition", f._anchorPosition);
        f._rotation = Vec3(j, "rotation", f._rotation);
        f._savePosition = Bool(j, "savePosition", f._savePosition);
    });
    registry.Register<GhostCollisionCatcher>("GhostCollisionCatcher");
}

} // namespace

void RegisterWorldComponents(Engine::ComponentRegistry& registry) {
    registry.Register<FinishFX>("FinishFX",
                                [](FinishFX& fx, const nlohmann::json& j, Engine::SceneReadContext&) { ReadFinishFX(fx, j); });
    registry.Register<FinishFirework>(
        "FinishFirework", [](FinishFirework& fx, const nlohmann::json& j, Engine::SceneReadContext&) {
            // The shared keys are read first, then the two that belong to the firework alone.
            ReadFinishFX(fx, j);
            fx._explosionDelay = std::max(Engine::Fields::Float(j, "explosionDelay", fx._explosionDelay), 0.0f);
            fx._explosionSoundClip = Engine::Fields::String(j, "explosionSound", fx._explosionSoundClip);
        });
    registry.Register<TrailCleaner>("TrailCleaner");
    RegisterGrassComponents(registry);
    RegisterPropComponents(registry);
    RegisterHillComponents(registry);
    registry.Register<ParallaxCamera>("ParallaxCamera",
                                      [](ParallaxCamera& p, const nlohmann::json& j, Engine::SceneReadContext& ctx) {
                                          p._parallax = Engine::Fields::Vec3(j, "parallax", p._parallax);
                                          const std::string reference = Engine::Fields::String(j, "referenceCamera");
                                          ctx.AfterLoad([&p, &ctx, reference] {
                                              // An empty name skips the search, and an object that
                                              // is not found leaves the reference camera as it
                                              // was.
                                              if (auto* o = reference.empty() ? nullptr : ctx.FindObject(reference))
                                                  p._referenceCamera = o->GetComponent<Engine::Camera>();
                                          });
                                      });
    registry.Register<ActionCamera>("ActionCamera", [](ActionCamera& a, const nlohmann::json& j, Engine::SceneReadContext& ctx) {
        const std::string camera = Engine::Fields::String(j, "camera");
        ctx.AfterLoad([&a, &ctx, camera] {
            // Here the object itself is stored, not a camera component on it.
            if (!camera.empty()) a._camera = ctx.FindObject(camera);
        });
    });
}

} // namespace Frostmere
