#pragma once
// The wipe transition over the whole screen, callable from anywhere. It runs in real time, so
// it also plays while the game is paused. The wipe material's "_Rotation", "_OffsetX",
// "_OffsetY" and "_Width" drive what the surface draws.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace Engine {
class Runtime;
}

namespace Frostmere {

class IWipeSurface;

class TransitionManager final : public Engine::Component {
public:
    static constexpr float FADE_IN_ROTATION = -0.5f;
    static constexpr float FADE_OUT_ROTATION = 0.4f;

    const char* TypeName() const override { return "TransitionManager"; }

    Engine::MaterialPtr material; // the authored wipe material; a plain UI material when empty
    IWipeSurface* target = nullptr;

    // Covers the screen; the callback runs when it is covered.
    static void FadeIn(std::function<void()> callback = {}, float duration = 1);
    // Uncovers it and hides the surface; nothing while the surface is hidden.
    static void FadeOut(float duration = 1);
    static bool IsRunning() { return s_sequence.IsActive(); }
    static const Engine::MaterialPtr& SharedMaterial() { return s_material; }

    // For buttons in the scene.
    void FadeInTest(float duration = 1) { FadeIn({}, duration); }
    void FadeOutTest(float duration = 1) { FadeOut(duration); }

    void Awake() override;
    void OnDestroy() override;

private:
    static void Run(float rotation, float duration, float widthStart, std::function<void()> onEnd);

    static inline TransitionManager* s_owner = nullptr;
    static inline Engine::MaterialPtr s_material;
    static inline Engine::Sequence s_sequence;
    static inline IWipeSurface* s_target = nullptr;
    static inline Engine::Runtime* s_runtime = nullptr;
};

} // namespace Frostmere
