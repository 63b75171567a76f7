/*
 * Shows a dimming screen behind other content and two kinds of "+N" notices for currency gains.
 * The dimming is counted: each handle from Show holds it up and the last one released fades it
 * out. Both notice types remember the last value of a currency, turn each rise into a difference
 * and draw a pooled object that goes back when its animation ends. PickUpNotifierManager limits
 * how many show at once and queues the rest, while PickUpNotifier_B shows each gain at once and
 * shifts its position. Where no tween manager is found, end states are applied directly.
 */
#include "game/economy/rewards/ui/PickUpNotices.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

#include <random>

namespace Frostmere {

namespace Tweens = Frostmere::UI::Tweens;
using Engine::Vector3;

ShadowScreen& ShadowScreen::Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent) {
    auto& root = kit.Stretch(parent, "Shadow");
    auto& dark = kit.Builder().CreateImage(root, "Dark", "white", {0.02f, 0.04f, 0.10f, 1});
    dark.GetRectTransform()->Stretch({-400, -400, -400, -400});
    auto& group = dark.GetGameObject().AddComponent<Engine::CanvasGroup>();
    auto& screen = root.AddComponent<ShadowScreen>();
    screen._content = &group;
    screen.Awake(); // it starts hidden, also when built awake
    return screen;
}

// Does nothing until Build has set _content, which is why Build calls it again afterwards. Only
// the dark child is switched off, not the object that carries this component.
void ShadowScreen::Awake() {
    if (!_content) return;
    _content->SetAlpha(0);
    _content->GetGameObject().SetActive(false);
}

bool ShadowScreen::IsShown() const { return _content && _content->GetGameObject().ActiveSelf(); }

ShadowScreen::ActionDisposable ShadowScreen::Show() {
    Engine::Log::Info("[ShadowScreen] Show, requests count: {}", _showHandlesCount);
    // Only the first request starts a fade; the count itself goes up in the handle's constructor,
    // after this check. With two handles, the second Show changes nothing visible, the first
    // release takes 2 to 1, and the second hides the screen.
    if (_showHandlesCount == 0 && _content) {
        // A hide fade may still be running; left alive, it would finish by switching the content
        // off under the new request.
        _bgTween.Kill();
        _content->GetGameObject().SetActive(true);
        if (auto* tweens = Tweens::Of(*this)) _bgTween = Tweens::Alpha(*tweens, *_content, 0.75f, 0.5f);
        else _content->SetAlpha(0.75f);
    }
    return ActionDisposable(*this);
}

void ShadowScreen::Release() {
    Engine::Log::Info("[ShadowScreen] Decrement Show Counter {}", _showHandlesCount);
    // Read before the decrement, so a release at a count of 0 is not taken for the last one and
    // starts no second hide.
    const bool last = _showHandlesCount == 1;
    _showHandlesCount = std::max(0, _showHandlesCount - 1);
    if (!last || !_content) return;
    Engine::Log::Info("[ShadowScreen] Hide requested");
    _bgTween.Kill();
    // The callback holds a Ref and tests it, because the content may be gone by the time the fade
    // ends.
    Engine::Ref<Engine::CanvasGroup> content = _content;
    auto hidden = [content] {
        Engine::Log::Info("[ShadowScreen] Hidden");
        if (content) content->GetGameObject().SetActive(false);
    };
    if (auto* tweens = Tweens::Of(*this)) {
        _bgTween = Tweens::Alpha(*tweens, *_content, 0, 0.5f);
        _bgTween.OnComplete(hidden);
    } else {
        _content->SetAlpha(0);
        hidden();
    }
}

ShadowScreen::ActionDisposable::ActionDisposable(ShadowScreen& screen) : _screen(static_cast<Engine::Component*>(&screen)) {
    ++screen._showHandlesCount;
}

// Gives up its own hold before taking over the other's, and empties the other so that one request
// is released only once. The self check keeps an assignment to itself from releasing the hold.
ShadowScreen::ActionDisposable& ShadowScreen::ActionDisposable::operator=(ActionDisposable&& other) noexcept {
    if (this != &other) {
        Dispose();
        _screen = std::exchange(other._screen, nullptr);
    }
    return *this;
}

// Clearing the reference makes a second Dispose harmless to the count. A screen that no longer
// exists is skipped.
void ShadowScreen::ActionDisposable::Dispose() {
    if (auto* screen = static_cast<ShadowScreen*>(_screen.Get())) screen->Release();
    _screen = nullptr;
}

} // namespace Frostmere

namespace Frostmere::UI {

PickUpNotifier& PickUpNotifier::Build(ScreenKit& kit, Engine::GameObject& parent) {
    auto& root = kit.Pill(parent, "PickUp", {170, 64});
    auto& group = root.AddComponent<Engine::CanvasGroup>();
    auto& icon = kit.Icon(root, "Icon", "coin", {56, 56});
    ScreenKit::Place(icon.GetGameObject(), {0, 0.5f}, {34, 0}, {56, 56});
    auto& text = kit.Label(root, "Amount", "+0", 38);
    ScreenKit::Place(text.GetGameObject(), {0.5f, 0.5f}, {24, 0}, {110, 50});
    auto& notifier = root.AddComponent<PickUpNotifier>();
    notifier._icon = &icon;
    notifier._text = &text;
    notifier._canvasGroup = &group;
    return notifier;
}

// Plays a punch of scale and rotation, a hold, then a fade with a shrink, and hands the object
// back through Pool.
void PickUpNotifier::Show(Currency& currency, int delta, const Engine::SpriteAtlas* atlas) {
    if (const Engine::Sprite* sprite = atlas ? atlas->Find(currency.Icon()) : nullptr) _icon->SetSprite(sprite);
    _text->SetText("+" + std::to_string(delta));
    auto& transform = GetGameObject().GetTransform();
    // The object is reused, and its last run ended at scale 0.75 and alpha 0, so scale, angle and
    // alpha are set back first.
    transform.SetLocalScale(Vector3(1));
    Tweens::SetAngleZ(GetGameObject(), 0);
    _canvasGroup->SetAlpha(1);
    _sequence.Kill();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        // With nothing to animate, the notice goes back at once; otherwise it would stay counted
        // as active and hold its place.
        Pool();
        return;
    }
    static thread_local std::mt19937 random{std::random_device{}()};
    const float direction = std::uniform_int_distribution<int>(0, 1)(random) == 0 ? -1.0f : 1.0f;
    auto sequence = tweens->MakeSequence();
    // Runs on real time, so pausing or slowing game time does not hold a notice on screen.
    sequence.SetClock(Engine::TweenClock::Real);
    sequence.Append(Tweens::PunchScale(*tweens, GetGameObject(), Vector3(_punchScaleForce), _punchDuration));
    // Join runs this together with the punch before it, while Append waits for what came earlier.
    // The random sign tilts the notice to either side.
    sequence.Join(Tweens::PunchRotation(*tweens, GetGameObject(), _punchRotationForce * direction, _punchDuration));
    sequence.AppendInterval(_holdDuration);
    sequence.Append(Tweens::Alpha(*tweens, *_canvasGroup, 0, _fadeDuration));
    sequence.Join(Tweens::Scale(*tweens, GetGameObject(), Vector3(0.75f), _fadeDuration));
    Engine::Ref<PickUpNotifier> self(this);
    sequence.AppendCallback([self] {
        if (self) self->Pool();
    });
    _sequence = sequence;
}

// Ends in the manager's Returned, which may hand this same object out again for a queued gain, so
// nothing should touch the notice after this call.
void PickUpNotifier::Pool() {
    if (OnPooled) OnPooled(*this);
}

// The watched currencies are kept as plain pointers, also in the queue, so they must outlive this
// manager. Null entries are skipped.
void PickUpNotifierManager::Setup(ScreenKit& kit, std::vector<Currency*> watched, const Engine::SpriteAtlas* atlas) {
    _kit = &kit;
    _atlas = atlas;
    _watchedCurrencies = std::move(watched);
    Engine::Ref<PickUpNotifierManager> self(this);
    _pool = std::make_unique<Engine::UiObjectPool>(GetGameObject(),
                                                   [this, self](Engine::GameObject& parent) -> Engine::GameObject& {
                                                       auto& notifier = PickUpNotifier::Build(*_kit, parent);
                                                       notifier.OnPooled = [self](PickUpNotifier& n) {
                                                           if (self) self->Returned(n);
                                                       };
                                                       return notifier.GetGameObject();
                                                   });
    for (Currency* currency : _watchedCurrencies) {
        if (!currency) continue;
        // Starts from the current balance, so what the player already owns is not announced as a
        // gain.
        _prevValues[currency] = currency->Value();
        _connections.push_back(
            currency->OnIncreased.Add([this, currency](std::int32_t value, bool) { HandlePickup(*currency, value); }));
        // A fall moves the mark, so the next rise counts only itself.
        _connections.push_back(
            currency->OnDecreased.Add([this, currency](std::int32_t value, bool) { _prevValues[currency] = value; }));
    }
}

// The currency handlers capture this directly, so they have to be disconnected before the object
// goes away.
void PickUpNotifierManager::OnDestroy() { _connections.clear(); }

// Works on differences: from 100, a rise to 150 shows +50; after a fall to 120, a rise to 130
// shows +10.
void PickUpNotifierManager::HandlePickup(Currency& currency, int newValue) {
    const int delta = newValue - _prevValues[&currency];
    // Moved before the checks below, so a gain made while the manager is inactive is dropped and
    // not added to the next one.
    _prevValues[&currency] = newValue;
    if (delta <= 0 || !IsActiveAndEnabled()) return;
    if (_activeCount < _maxConcurrentNotifiers) ShowNotifier(currency, delta);
    else _pendingPickups.emplace_back(&currency, delta);
}

void PickUpNotifierManager::ShowNotifier(Currency& currency, int delta) {
    // Counted before Show, because without tweens Show calls Returned before it comes back, and
    // that lowers the count again.
    ++_activeCount;
    auto& object = _pool->Get();
    object.SetAsFirstSibling();
    object.GetComponent<PickUpNotifier>()->Show(currency, delta, _atlas);
}

// Frees the place and the object first, then shows the oldest queued gain, which can reuse both.
// Queued gains keep their own amounts and are not merged.
void PickUpNotifierManager::Returned(PickUpNotifier& notifier) {
    --_activeCount;
    _pool->Release(notifier.GetGameObject());
    if (_pendingPickups.empty()) return;
    auto [currency, delta] = _pendingPickups.front();
    _pendingPickups.pop_front();
    ShowNotifier(*currency, delta);
}

} // namespace Frostmere::UI

namespace Frostmere::UI {

// Serves a single currency, so the icon is looked up once and shared by all pooled notices.
void PickUpNotifier_B::Setup(ScreenKit& kit, Currency& currency, const Engine::SpriteAtlas* atlas) {
    _kit = &kit;
    _atlas = atlas;
    _currency = &currency;
    const Engine::Sprite* icon = atlas ? atlas->Find(currency.Icon()) : nullptr;
    _pool = std::make_unique<Engine::UiObjectPool>(
        GetGameObject(), [this, icon](Engine::GameObject& parent) -> Engine::GameObject& {
            auto& notice = _kit->Stretch(parent, "Notice");
            auto& text = _kit->Label(notice, "Amount", "+0", 40);
            ScreenKit::Place(text.GetGameObject(), {0.5f, 0.5f}, _baseAnchoredPos, {240, 56});
            text.SetSpriteSet({icon});
            notice.SetActive(false);
            return notice;
        });
    _prevValue = currency.Value();
    _connections.push_back(currency.OnIncreased.Add([this](std::int32_t value, bool) { OnPickUp(value); }));
    _connections.push_back(currency.OnDecreased.Add([this](std::int32_t value, bool) { _prevValue = value; }));
}

void PickUpNotifier_B::OnDestroy() { _connections.clear(); }

void PickUpNotifier_B::OnPickUp(int newValue) {
    const int delta = newValue - _prevValue;
    // Updated even when nothing is shown, so gains made while hidden don't pile up into the next
    // notice.
    _prevValue = newValue;
    if (!GetGameObject().ActiveInHierarchy() || delta <= 0 || !_pool) return;

    const double now = GetTime().GameSeconds();
    float offset = 0;
    double base = now;
    // A gain that comes too soon is still shown at once, only shifted. Were the interval 0.2 and
    // the step 30, gains at 1.00 and 1.05 would get offsets 0 and 30, and the next free time would
    // go from 1.20 to 1.40. A gain after that time starts from 0 again.
    if (now < _nextAvailableSpawnTime) {
        offset = _verticalOffset + _verticalShiftStep;
        base = _nextAvailableSpawnTime;
    }
    _nextAvailableSpawnTime = base + _spawnInterval;
    _verticalOffset = offset;

    auto& notice = _pool->Get();
    notice.SetActive(true);
    auto* text = notice.GetComponentInChildren<Engine::Text>();
    if (!text) return;
    // The sprite tag points at the first entry of the set given in Setup, the currency's icon.
    text->SetText(fmt::format("+{}<sprite=0>", delta));
    // The previous run faded this text to alpha 0, so a reused notice needs its colour back.
    text->SetColor({1, 1, 1, 1});
    auto* rect = text->GetRectTransform();
    auto* tweens = Tweens::Of(*this);
    const Engine::Vector2 start = _baseAnchoredPos + Engine::Vector2(0, offset);
    rect->SetAnchoredPosition(start);
    Engine::Ref<PickUpNotifier_B> self(this);
    Engine::Ref<Engine::GameObject> object(&notice);
    // Resets the position before the object goes back to the pool, and clears the stacking offset.
    // Both references are tested because the tween can outlast either object.
    auto finished = [self, object] {
        if (!self || !object) return;
        object->SetActive(false);
        if (auto* t = object->GetComponentInChildren<Engine::Text>())
            t->GetRectTransform()->SetAnchoredPosition(self->_baseAnchoredPos);
        self->_pool->Release(*object);
        self->_verticalOffset = 0;
    };
    if (!tweens) {
        finished();
        return;
    }
    // Stops what an earlier use may have left running: the object is returned when the fade ends,
    // and the move could last longer than that and drag the reused text along.
    tweens->KillTarget(Engine::Ref<Engine::Object>(text));
    tweens->KillTarget(Engine::Ref<Engine::Object>(rect));
    tweens->KillTarget(Engine::Ref<Engine::Object>(&notice));
    Tweens::Anchored(*tweens, *rect, start + Engine::Vector2(0, _shift), _duration);
    Tweens::PunchScale(*tweens, text->GetGameObject(), Engine::Vector3(0.5f), 0.3f, 1);
    // This tween alone decides when the notice is returned, after _delay plus _fadeDuration; the
    // move and the punch only run beside it.
    Tweens::GraphicAlpha(*tweens, *text, 0, _fadeDuration).SetDelay(_delay).OnComplete(finished);
}

} // namespace Frostmere::UI
