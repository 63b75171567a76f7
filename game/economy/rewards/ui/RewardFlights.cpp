/*
 * Animates bursts of pooled reward icons with tween sequences and reports as they land. Both
 * launch methods reduce to Run, which fills one shared Launch record, starts a sequence per icon
 * through StartIcon and then waits on the record's landed count. The end of a sequence calls Land,
 * which reports, returns the icon to the pool and raises that count. Whether the record holds a
 * target decides between flying to it and rising with a fade.
 */
#include "game/economy/rewards/ui/RewardFlights.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/rewards/ui/RewardWidgets.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/types/IRideLinks.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Frostmere::Runtime::Features::Rewards {

namespace FlightMath {

// Four icons give 0.4 / 4 = 0.1 s; twenty hit the upper clamp and give 1 / 20 = 0.05 s. The zero
// check keeps an empty launch away from the division.
float Stagger(int rewardCount, float staggerOverride) {
    if (staggerOverride >= 0) return staggerOverride;
    if (rewardCount <= 0) return 0;
    return std::clamp(rewardCount / 10.0f, 0.05f, 1.0f) / static_cast<float>(rewardCount);
}

// The count is kept even because yoyo legs go out and back in pairs, so a hold ends where it
// began. For a total of 1 and a preferred 0.22, 4.55 rounds to 5, is raised to 6, and each leg
// lasts 1 / 6 s.
Legs Fit(float total, float preferred) {
    int count = preferred > 0 ? static_cast<int>(std::nearbyint(total / preferred)) : 2;
    count = std::max(count, 2);
    if (count % 2 != 0) ++count;
    return {count, total / static_cast<float>(count)};
}

// Two icons for an amount of 5 give 2 after the first landing (2.5 goes to the even side) and 5
// after the second. With no icons the whole amount is returned at once.
std::int32_t CounterStep(int landed, std::int32_t amount, int icons) {
    if (icons <= 0) return amount;
    const float step = static_cast<float>(landed) * static_cast<float>(amount) / static_cast<float>(icons);
    const float rounded = std::nearbyint(step);
    // As a float this limit is 2147483648, so results that reach it are capped before a cast that
    // would overflow.
    if (rounded >= 2147483647.0f) return 2147483647;
    return static_cast<std::int32_t>(rounded);
}

} // namespace FlightMath

// Held jointly by Run and the icons' closing callbacks, so it outlives a cancelled Run and late
// icons can still report through its options.
struct RewardFeedbackManager::Launch {
    const Engine::Sprite* sprite = nullptr;
    Engine::Vector3 from{0};
    std::optional<Engine::Vector3> to; // none: the icons float up and fade
    int count = 0;
    int landed = 0;
    float stagger = 0;
    FlightOptions options;
};

void RewardFeedbackManager::Inject(Engine::Container& container) { Construct(&container.Resolve<IHaptics>()); }

// Created on the first request, with this component's object as the icons' parent. Icons ignore
// raycasts, so they don't block input to the interface beneath them.
Engine::UiObjectPool& RewardFeedbackManager::Pool() {
    if (!_pool)
        _pool = std::make_unique<Engine::UiObjectPool>(GetGameObject(),
                                                       [this](Engine::GameObject& parent) -> Engine::GameObject& {
                                                           auto& icon = parent.CreateChild("FlightIcon");
                                                           auto& rect = icon.AddComponent<Engine::RectTransform>();
                                                           rect.SetSizeDelta(_iconSize);
                                                           icon.AddComponent<Engine::Image>().SetRaycastTarget(false);
                                                           return icon;
                                                       });
    return *_pool;
}

Engine::Task<void> RewardFeedbackManager::LaunchFlightAsync(const Engine::Sprite* sprite, const Engine::RectTransform& fromRect,
                                                            const Engine::RectTransform& toRect, int rewardCount,
                                                            FlightOptions options, Engine::CancellationToken cancellation) {
    // The override is read here because the options are moved away in the next statement.
    const Engine::Vector3 from = options.sourceWorldPosition.value_or(fromRect.GetGameObject().GetTransform().Position());
    return Run(sprite, from, toRect.GetGameObject().GetTransform().Position(), rewardCount, std::move(options),
               std::move(cancellation));
}

Engine::Task<void> RewardFeedbackManager::LaunchFlyUpFadeAsync(const Engine::Sprite* sprite,
                                                               const Engine::RectTransform& fromRect, int rewardCount,
                                                               FlightOptions options, Engine::CancellationToken cancellation) {
    // The fly-up kind has no speed, hold, stagger override or outside source.
    options.speed = 1;
    options.holdDuration = 0;
    options.staggerOverride = -1;
    options.sourceWorldPosition.reset();
    // Passing no target is what selects the rising branch in StartIcon.
    return Run(sprite, fromRect.GetGameObject().GetTransform().Position(), std::nullopt, rewardCount, std::move(options),
               std::move(cancellation));
}

// An empty launch reports completion at once and touches neither pool nor scheduler. Otherwise all
// sequences are set up before the wait begins, and the final callback runs only if that wait ends
// normally.
Engine::Task<void> RewardFeedbackManager::Run(const Engine::Sprite* sprite, Engine::Vector3 from,
                                              std::optional<Engine::Vector3> to, int rewardCount, FlightOptions options,
                                              Engine::CancellationToken cancellation) {
    if (rewardCount <= 0) {
        if (options.finalCallback) options.finalCallback();
        co_return;
    }
    auto launch = std::make_shared<Launch>();
    launch->sprite = sprite;
    launch->from = from;
    launch->to = to;
    launch->count = rewardCount;
    launch->stagger = FlightMath::Stagger(rewardCount, options.staggerOverride);
    // From here the callbacks live in the record; the parameter's own have been moved out and must
    // not be used.
    launch->options = std::move(options);
    for (int i = 0; i < rewardCount; ++i) StartIcon(launch, i);
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    // Named, not a temporary in the co_await: the compiler mishandles captures with destructors there.
    std::function<bool()> allLanded = [launch] { return launch->landed >= launch->count; };
    if (launch->landed < launch->count) co_await scheduler->Until(std::move(allLanded), cancellation);
    if (launch->options.finalCallback) launch->options.finalCallback();
}

// Resets a pooled icon and builds its whole sequence: staggered start, pop to a random point
// around the source, then hold and flight, or rise and fade. The closing callback is appended
// last, as it gives the icon back.
void RewardFeedbackManager::StartIcon(const std::shared_ptr<Launch>& launch, int index) {
    auto& icon = Pool().Get();
    auto& image = *icon.GetComponent<Engine::Image>();
    image.SetSprite(launch->sprite);
    auto colour = image.GetColor();
    colour.a = 1; // a reused icon may have faded
    image.SetColor(colour);
    auto& rect = *Engine::RectTransform::Of(icon);
    const Engine::Vector2 start = AnchoredPositionAt(rect, launch->from);
    rect.SetAnchoredPosition(start);
    // Zero scale hides the icon during its stagger delay; otherwise the waiting icons would sit
    // visibly on the source.
    icon.GetTransform().SetLocalScale(Engine::Vector3(0));

    static thread_local std::mt19937 random{std::random_device{}()};
    const float size = std::uniform_real_distribution<float>(_iconScaleVariationMin, _iconScaleVariationMax)(random);
    Engine::Vector2 direction{0, 1};
    // Points outside the unit circle are rejected so that directions are spread evenly, and tiny
    // ones so that the division is sound. For example (0.3, 0.4) has length 0.5 and becomes (0.6,
    // 0.8), a burst offset of (36, 48) at radius 60. After eight misses the direction stays
    // straight up.
    for (int tries = 0; tries < 8; ++tries) {
        const Engine::Vector2 p{std::uniform_real_distribution<float>(-1, 1)(random),
                                std::uniform_real_distribution<float>(-1, 1)(random)};
        const float length = glm::length(p);
        if (length > 1e-3f && length <= 1) {
            direction = p / length;
            break;
        }
    }
    // Zero or negative speeds count as 1, since durations are divided by this.
    const float speed = launch->options.speed > 0 ? launch->options.speed : 1;
    const Engine::Vector2 burst = start + direction * _burstRadius;
    const float popped = size * launch->options.iconScale;

    auto& tweens = *GetRuntime().GetSystem<Engine::TweenManager>();
    // The tweens outlive this call, so their getters and setters hold Refs and test them on each
    // use instead of capturing the local references.
    Engine::Ref<Engine::GameObject> ref(&icon);
    Engine::Ref<Engine::RectTransform> rectRef(&rect);
    auto getPosition = [rectRef] { return rectRef ? rectRef->AnchoredPosition() : Engine::Vector2(0); };
    auto setPosition = [rectRef](const Engine::Vector2& p) {
        if (rectRef) rectRef->SetAnchoredPosition(p);
    };
    auto getScale = [ref] { return ref ? ref->GetTransform().LocalScale() : Engine::Vector3(0); };
    auto setScale = [ref](const Engine::Vector3& s) {
        if (ref) ref->GetTransform().SetLocalScale(s);
    };
    auto move = [&](Engine::Vector2 end, float duration, Engine::Ease ease) {
        auto t = tweens.To<Engine::Vector2>(getPosition, setPosition, end, duration);
        t.SetEase(ease);
        return t;
    };
    auto scale = [&](float end, float duration, Engine::Ease ease) {
        auto t = tweens.To<Engine::Vector3>(getScale, setScale, Engine::Vector3(end), duration);
        t.SetEase(ease);
        return t;
    };

    auto sequence = tweens.MakeSequence();
    sequence.SetClock(Engine::TweenClock::Real);
    // With a stagger of 0.1 the icon at index 3 waits 0.3 s; index 0 starts at once.
    sequence.AppendInterval(launch->stagger * static_cast<float>(index));
    sequence.Append(scale(popped, _popDuration / speed, Engine::Ease::OutBack));
    sequence.Join(move(burst, _popDuration / speed, Engine::Ease::OutSine));
    auto* sound = launch->options.collectSound ? launch->options.collectSound : _landingSound;
    if (launch->to) {
        // Bobbing and pulsing run together, and both fill the hold exactly. A hold of 1 s with the
        // default leg times gives two float legs of 0.5 s and six pulse legs of 1 / 6 s, ending at
        // the burst point and popped size. Speed does not shorten the hold.
        if (launch->options.holdDuration > 0) {
            const auto floatLegs = FlightMath::Fit(launch->options.holdDuration, _holdFloatLegDuration);
            const auto pulseLegs = FlightMath::Fit(launch->options.holdDuration, _holdScalePulseLegDuration);
            auto up = move(burst + Engine::Vector2(0, _holdFloatHeight), floatLegs.duration, Engine::Ease::InOutSine);
            up.SetLoops(floatLegs.count, Engine::LoopType::Yoyo);
            auto pulse = scale(popped * (1 + _holdScalePulseAmount), pulseLegs.duration, Engine::Ease::InOutSine);
            pulse.SetLoops(pulseLegs.count, Engine::LoopType::Yoyo);
            sequence.Append(up);
            sequence.Join(pulse);
        }
        // The target is converted to an anchored position now, while the sequence is built, so
        // later movement of the target is not followed. At speed 2 the default flight takes 0.25
        // s.
        sequence.Append(move(AnchoredPositionAt(rect, *launch->to), _flyDuration / speed, Engine::Ease::InSine));
        sequence.AppendCallback([sound] {
            if (sound) AudioExtension::Play(sound);
        });
    } else {
        sequence.AppendCallback([sound] {
            if (sound) AudioExtension::Play(sound);
        });
        // The rise and the fade share one duration, so the icon turns fully transparent just as it
        // reaches the top.
        sequence.Append(move(burst + Engine::Vector2(0, _flyUpDistance), _flyUpFadeDuration, Engine::Ease::OutSine));
        Engine::Ref<Engine::Image> imageRef(&image);
        auto fade = tweens.To<float>([imageRef] { return imageRef ? imageRef->GetColor().a : 0.0f; },
                                     [imageRef](const float& a) {
                                         if (!imageRef) return;
                                         auto c = imageRef->GetColor();
                                         c.a = a;
                                         imageRef->SetColor(c);
                                     },
                                     0.0f, _flyUpFadeDuration);
        fade.SetEase(Engine::Ease::Linear);
        sequence.Join(fade);
    }
    Engine::Ref<RewardFeedbackManager> self(this);
    // If the manager or the icon is gone, the landing is still counted, without callback or
    // haptics; otherwise Run would wait for it forever.
    sequence.AppendCallback([self, launch, ref] {
        if (self && ref) self->Land(launch, *ref);
        else ++launch->landed;
    });
}

// The count is raised last, so the per-icon callback sees a count without this icon, and the final
// callback comes after the icons have gone back to the pool.
void RewardFeedbackManager::Land(const std::shared_ptr<Launch>& launch, Engine::GameObject& icon) {
    if (launch->options.callbackPerObject) launch->options.callbackPerObject();
    if (_haptics) _haptics->Light();
    Pool().Release(icon);
    ++launch->landed;
}

} // namespace Frostmere::Runtime::Features::Rewards
