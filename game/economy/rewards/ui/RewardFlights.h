#pragma once
// Reward icons flown across the interface: a burst of small icons pops out around a source and
// then flies into a target (a counter) or floats up and fades. Each landing and the whole launch
// report back. Every screen that flies rewards (the reward screen, the popup-free grant, the end
// of a run, chests, tracks) goes through IRewardFlights.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/UiObjectPool.h"

#include <functional>
#include <memory>
#include <optional>

namespace Engine {
class GameObject;
class RectTransform;
struct Sprite;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
class IHaptics;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Rewards {

struct FlightOptions {
    std::function<void()> callbackPerObject; // once per landed icon
    std::function<void()> finalCallback;     // once after the last landing (not on cancellation)
    AudioClipAsset* collectSound = nullptr;  // at each landing (fly) or at the pop (fly-up-fade)
    float iconScale = 1;
    float holdDuration = 0;     // a hover between pop and flight; none when 0 or less
    float staggerOverride = -1; // seconds between icon starts; automatic when negative
    float speed = 1;            // divides the pop and flight durations
    std::optional<Engine::Vector3> sourceWorldPosition;
};

class IRewardFlights {
public:
    virtual ~IRewardFlights() = default;
    // Ends when every icon has landed; the rectangles' world positions are read at the launch.
    // Cancelling ends the wait only (the icons in the air land and report all the same).
    virtual Engine::Task<void> LaunchFlightAsync(const Engine::Sprite* sprite, const Engine::RectTransform& fromRect,
                                                 const Engine::RectTransform& toRect, int rewardCount, FlightOptions options,
                                                 Engine::CancellationToken cancellation = {}) = 0;
    virtual Engine::Task<void> LaunchFlyUpFadeAsync(const Engine::Sprite* sprite, const Engine::RectTransform& fromRect,
                                                    int rewardCount, FlightOptions options,
                                                    Engine::CancellationToken cancellation = {}) = 0;
};

namespace FlightMath {
// Seconds between two icon starts: the override when it is 0 or more, else clamp(n / 10, 0.05,
// 1) / n, so up to ten icons start 0.1 s apart and more spread over one second.
float Stagger(int rewardCount, float staggerOverride);
// A hold split into an even number of legs near the preferred leg time (at least two).
struct Legs {
    int count;
    float duration;
};
Legs Fit(float total, float preferred);
// The counter's total after `landed` of `icons` icons for `amount`: reaches the amount exactly
// with the last icon (single precision, halves to even, as the counters show).
std::int32_t CounterStep(int landed, std::int32_t amount, int icons);
} // namespace FlightMath

class RewardFeedbackManager final : public Engine::Component, public Engine::IInjectable, public IRewardFlights {
public:
    const char* TypeName() const override { return "RewardFeedbackManager"; }
    void Inject(Engine::Container& container) override;
    void Construct(IHaptics* haptics) { _haptics = haptics; }

    Engine::Task<void> LaunchFlightAsync(const Engine::Sprite* sprite, const Engine::RectTransform& fromRect,
                                         const Engine::RectTransform& toRect, int rewardCount, FlightOptions options,
                                         Engine::CancellationToken cancellation = {}) override;
    Engine::Task<void> LaunchFlyUpFadeAsync(const Engine::Sprite* sprite, const Engine::RectTransform& fromRect, int rewardCount,
                                            FlightOptions options, Engine::CancellationToken cancellation = {}) override;

    std::size_t IconsInFlight() const { return _pool ? _pool->ActiveCount() : 0; }
    std::size_t PooledIcons() const { return _pool ? _pool->PooledCount() : 0; }

    // Authored values (world units of the interface).
    float _popDuration = 0.12f;
    float _burstRadius = 60;
    float _flyDuration = 0.5f;
    float _iconScaleVariationMin = 0.8f;
    float _iconScaleVariationMax = 1;
    float _holdFloatHeight = 10;
    float _holdFloatLegDuration = 0.5f;
    float _holdScalePulseAmount = 0.15f;
    float _holdScalePulseLegDuration = 0.22f;
    float _flyUpDistance = 200;
    float _flyUpFadeDuration = 0.3f;
    Engine::Vector2 _iconSize{64, 64};
    AudioClipAsset* _landingSound = nullptr; // for a launch that names none

private:
    struct Launch;
    Engine::Task<void> Run(const Engine::Sprite* sprite, Engine::Vector3 from, std::optional<Engine::Vector3> to, int rewardCount,
                           FlightOptions options, Engine::CancellationToken cancellation);
    void StartIcon(const std::shared_ptr<Launch>& launch, int index);
    void Land(const std::shared_ptr<Launch>& launch, Engine::GameObject& icon);
    Engine::UiObjectPool& Pool();

    IHaptics* _haptics = nullptr;
    std::unique_ptr<Engine::UiObjectPool> _pool;
};

} // namespace Frostmere::Runtime::Features::Rewards
