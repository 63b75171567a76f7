#pragma once
// A rectangle that tells when it moves or changes size, and a rectangle that keeps itself on
// top of another one, in local terms or in world space.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/storage/CallbackList.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Frostmere::Game::Runtime::UI {

class RectTransformChangeNotifier final : public Engine::Component {
public:
    static constexpr float DefaultEpsilon = 0.01f;
    // Our canvases count the usual 100 reference pixels per unit.
    static constexpr float CanvasReferencePixelsPerUnit = 100;
    const char* TypeName() const override { return "RectTransformChangeNotifier"; }

    Engine::RectTransform* RectTransform() const { return _rectTransform.Get(); }
    float Epsilon() const { return _epsilon; }
    void SetEpsilon(float epsilon) { _epsilon = epsilon < 0 ? 0 : epsilon; }

    Frostmere::CallbackList<> SiblingIndexChanged;
    Frostmere::CallbackList<> LocalPositionChanged;
    Frostmere::CallbackList<> PositionChanged;
    Frostmere::CallbackList<> RectangleChanged;

    // Reports what moved by more than the epsilon since it was last reported; force reports all.
    void ForceUpdate(bool force = false);

    void Awake() override;
    void Update() override;

private:
    bool HasChanged();
    Engine::Ref<Engine::RectTransform> _rectTransform;
    float _epsilon = DefaultEpsilon;
    std::optional<int> _oldSiblingIndex;
    std::optional<Engine::Vector2> _oldAnchoredPosition, _oldSizeDelta, _oldLocalPosition, _oldPosition;
    // The engine's has-changed flag: the transform's version and the last laid-out rectangle.
    std::uint32_t _seenVersion = ~0u;
    Engine::Rect _seenRect{};
};

// Keeps its own rectangle on the target notifier's rectangle.
class RectTransformCopier final : public Engine::Component {
public:
    enum class CopyMode { Local = 0, World = 1 };
    // The properties this component drives while it follows a target.
    enum Driven : std::uint32_t {
        AnchoredPositionX = 1u << 0,
        AnchoredPositionY = 1u << 1,
        Rotation = 1u << 2,
        Scale = 1u << 3,
        Anchors = 1u << 4,
        SizeDelta = 1u << 5,
    };
    const char* TypeName() const override { return "RectTransformCopier"; }

    void SetTargetField(RectTransformChangeNotifier* target) { _target = Engine::Ref<RectTransformChangeNotifier>(target); }
    void SetCopyMode(CopyMode mode) { _copyMode = mode; }
    CopyMode Mode() const { return _copyMode; }
    RectTransformChangeNotifier* Target() const { return _cachedTarget.Get(); }
    void SetTarget(RectTransformChangeNotifier* target);
    std::uint32_t DrivenProperties() const { return _tracker; }
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();
    Engine::RectTransform* Own();
    Engine::Ref<RectTransformChangeNotifier> _target;
    CopyMode _copyMode = CopyMode::Local;
    Engine::Ref<RectTransformChangeNotifier> _cachedTarget;
    Engine::Ref<Engine::RectTransform> _cachedRectTransform;
    bool _isSubscribed = false;
    std::uint32_t _tracker = 0;
    std::array<Engine::Vector2, 4> _worldCorners{};
    std::vector<Engine::Connection> _connections;
};

// Moves a laid-out rectangle so that its pivot lands on a world point; the layout keeps it there.
void SetWorldPosition(Engine::RectTransform& rect, const Engine::Vector3& world);

} // namespace Frostmere::Game::Runtime::UI
