/*
 * Drops copies of a currency's bar icon when its balance falls. A decrease sets how many icons to
 * drop and staggers them; each drop takes an icon from the pool, copies the look of the source and
 * runs a fall, a turn and a fade together. The end of the fall reports the icon as done, which
 * puts it to sleep or destroys it. An icon's active flag doubles as its in-use mark, so nothing
 * else should switch pooled icons on or off.
 */
#include "game/ui/CurrencySpendAnimation.h"

#include "game/shell/currencies/Currency.h"
#include "game/shell/overlays/ImagePoolable.h"
#include "game/ui/UiTweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Frostmere {

void CurrencySpendAnimation::Setup(Currency* currency, Engine::GameObject* canvas) {
    // Released first so that a second setup does not leave the old currency's callback connected.
    _decreased.Release();
    _currency = currency;
    _canvas = canvas;
    if (_currency)
        _decreased = _currency->OnDecreased.Add(
            [this](std::int32_t value, bool immediately) { OnDecreased(value, immediately); });
}

void CurrencySpendAnimation::OnDestroy() {
    _decreased.Release();
    _returns.clear();
}

// Counts pooled icons only; those made beyond the pool's capacity are not included.
int CurrencySpendAnimation::Flying() const {
    int n = 0;
    for (const auto& icon : _pool) n += icon && icon->ActiveSelf() ? 1 : 0;
    return n;
}

Engine::GameObject* CurrencySpendAnimation::Take() {
    // A sleeping icon is reused before a new one is made. It still has the look and pose of its
    // last flight, which Drop overwrites.
    for (auto& icon : _pool)
        if (icon && !icon->ActiveSelf()) {
            icon->SetActive(true);
            return icon.Get();
        }
    auto* canvas = _canvas.Get();
    if (!canvas) return nullptr;
    auto& icon = canvas->CreateChild("SpentIcon");
    icon.AddComponent<Engine::RectTransform>();
    // The icon must not catch clicks meant for the interface beneath it.
    icon.AddComponent<Engine::Image>().SetRaycastTarget(false);
    auto& poolable = icon.AddComponent<ImagePoolable>();
    if (_pool.size() < PoolCapacity) {
        _pool.push_back(&icon);
        // A pooled icon goes back asleep when it says it is done.
        Engine::Ref<Engine::GameObject> ref(&icon);
        _returns.push_back(poolable.OnPooled().Add([ref] {
            if (ref) ref->SetActive(false);
        }));
    } else {
        // Beyond the pool's size an icon lives for one flight only.
        Engine::Ref<Engine::GameObject> ref(&icon);
        _returns.push_back(poolable.OnPooled().Add([ref] {
            if (ref) Engine::Destroy(*ref.Get());
        }));
    }
    return &icon;
}

void CurrencySpendAnimation::OnDecreased(int newValue, bool) {
    // The currency is not checked for null, as this callback is only connected when there is one.
    auto* label = _currency->IconRectTransform();
    if (!label || !label->Icon()) {
        Engine::Log::Warning("[CurrencySpendAnimation] IconRectTransform is null for {}, skipping spend animation.",
                             _currency->Name());
        return;
    }
    // Compares the number still shown with the new balance. A drop from 53 to 50 gives 3 icons, a
    // drop of 200 is cut to 8, and a difference below 2 still gives 1.
    const int spent = _currency->ShownValue() - newValue;
    const int count = std::min(spent < 2 ? 1 : spent, MaxIcons);
    auto* tweens = UI::Tweens::Of(*this);
    for (int i = 0; i < count; ++i) {
        // The first icon falls at once and the others follow 0.07 seconds apart, so the eighth
        // starts after 0.49 seconds. Without tweens they are all dropped immediately.
        if (i == 0 || !tweens) Drop(i, count);
        else
            tweens->DelayedCall(
                      static_cast<float>(i) * 0.07f, [this, i, count] { Drop(i, count); }, Engine::TweenClock::Real)
                .SetTarget(Engine::Ref<Engine::Object>(this));
    }
}

void CurrencySpendAnimation::Drop(int index, int count) {
    // Looked up again because a delayed drop can run after the bar's label has changed or gone. No
    // icon is taken from the pool without a source, as it would stay marked in use.
    auto* label = _currency ? _currency->IconRectTransform() : nullptr;
    Engine::Image* source = label ? label->Icon() : nullptr;
    Engine::GameObject* icon = source ? Take() : nullptr;
    auto* tweens = UI::Tweens::Of(*this);
    if (!icon) return;
    auto* image = icon->GetComponent<Engine::Image>();
    auto* rect = Engine::RectTransform::Of(*icon);
    const auto* from = Engine::RectTransform::Of(source->GetGameObject());
    image->SetSprite(source->GetSprite());
    image->SetColor(source->GetColor());
    if (from) {
        rect->SetPivot(from->Pivot());
        // Takes the source's resolved size, since its size delta would depend on how its anchors
        // are set.
        rect->SetSizeDelta(from->Size());
    }
    const Engine::Transform& at = source->GetTransform();
    const Engine::Vector3 right = at.Rotation() * Engine::Vector3(1, 0, 0);
    const Engine::Vector3 up = Engine::Vector3(0, 1, 0);
    // Centres the row on the source, 10 units apart: with 8 icons the offsets run from -35 to 35,
    // and a single icon gets 0.
    const float spread = (static_cast<float>(index) - static_cast<float>(count - 1) / 2.0f) * 10.0f;
    icon->GetTransform().SetPositionAndRotation(at.Position() + right * spread, at.Rotation());
    if (!tweens) {
        // With nothing to animate, the icon is handed back straight away; otherwise it would stay
        // active and never be reused.
        icon->GetComponent<ImagePoolable>()->Pool();
        return;
    }
    // The tween callbacks hold checked references, because the icon can be destroyed while they
    // are still running.
    Engine::Ref<Engine::GameObject> ref(icon);
    Engine::Ref<Engine::Image> img(image);
    const Engine::Vector3 start = icon->GetTransform().Position();
    const float angle = UI::Tweens::AngleZ(*icon);
    tweens
        ->To<Engine::Vector3>([ref] { return ref ? ref->GetTransform().Position() : Engine::Vector3(0); },
                              [ref](const Engine::Vector3& p) {
                                  if (ref) ref->GetTransform().SetPosition(p);
                              },
                              start - up * 64.0f, 1.0f)
        .SetClock(Engine::TweenClock::Real)
        .SetTarget(Engine::Ref<Engine::Object>(icon))
        .OnComplete([ref] {
            // Only the fall hands the icon back, so it must not end before the turn and the fade.
            if (auto* poolable = ref ? ref->GetComponent<ImagePoolable>() : nullptr) poolable->Pool();
        });
    tweens
        ->To<float>([angle] { return angle; },
                    [ref](const float& a) {
                        if (ref) UI::Tweens::SetAngleZ(*ref.Get(), a);
                    },
                    angle - 45.0f, 1.0f)
        .SetClock(Engine::TweenClock::Real)
        .SetTarget(Engine::Ref<Engine::Object>(icon));
    image->SetColor(source->GetColor());
    // Waits half a second and then fades for half a second, ending together with the one-second
    // fall.
    tweens
        ->To<float>([img] { return img ? img->GetColor().a : 0.0f; },
                    [img](const float& a) {
                        if (!img) return;
                        auto c = img->GetColor();
                        c.a = a;
                        img->SetColor(c);
                    },
                    0.0f, 0.5f)
        .SetDelay(0.5f)
        .SetClock(Engine::TweenClock::Real)
        .SetTarget(Engine::Ref<Engine::Object>(icon));
}

} // namespace Frostmere
