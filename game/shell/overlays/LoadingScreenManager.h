#pragma once
// The fading loading overlay, callable from anywhere: FadeIn before a scene switch, FadeOut when
// the level has loaded, after the overlay has been up for a least time of real time.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Frostmere {

class IOverlayGroup;
struct LevelLoadingEndEvent;

class LoadingScreenManager final : public Engine::Component {
public:
    const char* TypeName() const override { return "LoadingScreenManager"; }

    IOverlayGroup* canvasGroup = nullptr;
    float duration = 0.3f;
    float minVisibleDuration = 0.5f;

    static void FadeIn(std::function<void()> callback = {});
    static void FadeOut();
    static bool IsVisible() { return s_isVisible; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded(const LevelLoadingEndEvent& e);
    static void StartFadeOut();

    static inline LoadingScreenManager* s_owner = nullptr;
    static inline IOverlayGroup* s_canvasGroup = nullptr;
    static inline float s_duration = 0.3f;
    static inline float s_minVisibleDuration = 0.5f;
    static inline Engine::Tween s_tween;
    static inline bool s_isVisible = false;
    static inline float s_shownAtTime = 0;
    static inline Engine::Runtime* s_runtime = nullptr;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
