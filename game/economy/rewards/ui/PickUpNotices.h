#pragma once
// Feedback above the screens: the counted dimmer behind a reveal (dark for as long as anyone
// holds it) and the pickup notices that pop "+N" whenever a watched currency rises, at most a
// few at once, the rest waiting their turn.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjectPool.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Frostmere {
class Currency;
}
namespace Frostmere::UI {
class ScreenKit;
}

namespace Frostmere {

class ShadowScreen final : public Engine::Component {
public:
    const char* TypeName() const override { return "ShadowScreen"; }
    static ShadowScreen& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent);

    // Given back once, by being dropped or by Dispose.
    class ActionDisposable {
    public:
        ActionDisposable() = default;
        explicit ActionDisposable(ShadowScreen& screen);
        ActionDisposable(ActionDisposable&& other) noexcept : _screen(std::exchange(other._screen, nullptr)) {}
        ActionDisposable& operator=(ActionDisposable&& other) noexcept;
        ~ActionDisposable() { Dispose(); }
        void Dispose();

    private:
        Engine::Ref<Engine::Component> _screen;
    };

    [[nodiscard]] ActionDisposable Show();
    int HandlesCount() const { return _showHandlesCount; }
    bool IsShown() const;

    Engine::Ref<Engine::CanvasGroup> _content;

    void Awake() override;

private:
    void Release();
    Engine::Tween _bgTween;
    int _showHandlesCount = 0;
};

} // namespace Frostmere

namespace Frostmere::UI {

class PickUpNotifier final : public Engine::Component {
public:
    const char* TypeName() const override { return "PickUpNotifier"; }
    static PickUpNotifier& Build(ScreenKit& kit, Engine::GameObject& parent);
    void Show(Currency& currency, int delta, const Engine::SpriteAtlas* atlas);
    void Pool();
    std::function<void(PickUpNotifier&)> OnPooled;
    const std::string& ShownText() const { return _text->GetText(); }

    Engine::Ref<Engine::Image> _icon;
    Engine::Ref<Engine::Text> _text;
    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    float _punchRotationForce = 15;
    float _punchScaleForce = 0.1f;
    float _punchDuration = 0.2f;
    float _holdDuration = 0.2f;
    float _fadeDuration = 0.5f;

private:
    Engine::Tween _sequence;
};

class PickUpNotifierManager final : public Engine::Component {
public:
    const char* TypeName() const override { return "PickUpNotifierManager"; }
    void Setup(ScreenKit& kit, std::vector<Currency*> watched, const Engine::SpriteAtlas* atlas);
    void HandlePickup(Currency& currency, int newValue);
    int ActiveCount() const { return _activeCount; }
    std::size_t Pending() const { return _pendingPickups.size(); }

    int _maxConcurrentNotifiers = 2;

    void OnDestroy() override;

private:
    void ShowNotifier(Currency& currency, int delta);
    void Returned(PickUpNotifier& notifier);

    ScreenKit* _kit = nullptr;
    const Engine::SpriteAtlas* _atlas = nullptr;
    std::unique_ptr<Engine::UiObjectPool> _pool;
    std::vector<Currency*> _watchedCurrencies;
    std::map<Currency*, int> _prevValues;
    std::deque<std::pair<Currency*, int>> _pendingPickups;
    int _activeCount = 0;
    std::vector<Engine::Connection> _connections;
};

// The simpler notice: one currency, each rise a "+N" with the currency's icon that rises and
// fades; rises closer together than the spawn interval stack one step higher.
class PickUpNotifier_B final : public Engine::Component {
public:
    const char* TypeName() const override { return "PickUpNotifier_B"; }
    void Setup(ScreenKit& kit, Currency& currency, const Engine::SpriteAtlas* atlas);
    void OnPickUp(int newValue);
    // The stack height the latest notice was placed at.
    float VerticalOffset() const { return _verticalOffset; }
    std::size_t ActiveCount() const { return _pool ? _pool->ActiveCount() : 0; }

    float _shift = 100;
    float _duration = 0.2f;
    float _delay = 0.2f;
    float _fadeDuration = 0.3f;
    float _spawnInterval = 0.5f;
    float _verticalShiftStep = 20;

    void OnDestroy() override;

private:
    Currency* _currency = nullptr;
    const Engine::SpriteAtlas* _atlas = nullptr;
    ScreenKit* _kit = nullptr;
    std::unique_ptr<Engine::UiObjectPool> _pool;
    Engine::Vector2 _baseAnchoredPos{0, 0};
    double _nextAvailableSpawnTime = -999;
    float _verticalOffset = 0;
    int _prevValue = 0;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::UI
