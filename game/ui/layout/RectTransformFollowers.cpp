/*
 * Lets one rectangle follow another through events. The notifier sits on the watched object,
 * compares its rectangle with remembered values and raises a separate event for order, rectangle,
 * local position and world position. The copier subscribes to the last three and answers each with
 * Refresh, which copies either local values or the place in the world. The subscription lasts from
 * OnEnable to OnDisable, and OnEnable also forces one round of events.
 */
#include "game/ui/layout/RectTransformFollowers.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/layout/RectTransformData.h"

namespace Frostmere::Game::Runtime::UI {

namespace {

// With no remembered value there is nothing to compare, so the answer is false and not "moved".
bool Moved(const std::optional<Engine::Vector2>& old, Engine::Vector2 now, float epsilon) {
    return old && glm::distance(*old, now) > epsilon;
}

Engine::Vector2 Xy(const Engine::Vector3& v) { return {v.x, v.y}; }

} // namespace

// Sets both the anchored position and the local position, so that they agree and the depth is
// kept. The anchor point is where the pivot falls between the two anchors: in a parent spanning
// -100 to 100, a local x of 30 gives an anchored x of 30 with both anchors at 0.5, and 130 with
// both at 0.
void SetWorldPosition(Engine::RectTransform& rect, const Engine::Vector3& world) {
    auto& transform = rect.GetTransform();
    Engine::GameObject* parent = rect.GetGameObject().Parent();
    const Engine::Vector3 local = parent ? parent->GetTransform().InverseTransformPoint(world) : world;
    const auto* parentRect = parent ? Engine::RectTransform::Of(*parent) : nullptr;
    const Engine::Rect area = parentRect ? parentRect->LocalRect() : Engine::Rect{};
    const Engine::Vector2 anchorPoint = area.Min() + glm::mix(rect.AnchorMin(), rect.AnchorMax(), rect.Pivot()) * area.Size();
    rect.SetAnchoredPosition(Xy(local) - anchorPoint);
    transform.SetLocalPosition(local);
}

// ---- notifier -----------------------------------------------------------------------------

void RectTransformChangeNotifier::Awake() {
    _rectTransform = Engine::Ref<Engine::RectTransform>(Engine::RectTransform::Of(GetGameObject()));
    const bool onCanvas = GetGameObject().GetComponentInParent<Engine::Canvas>() != nullptr;
    _epsilon = onCanvas ? CanvasReferencePixelsPerUnit * 0.01f : DefaultEpsilon;
}

// A cheap gate ahead of the detailed comparison. It stores what it saw, so a second call without a
// change in between returns false. The caller must have checked that the rectangle exists.
bool RectTransformChangeNotifier::HasChanged() {
    auto* rect = _rectTransform.Get();
    const std::uint32_t version = rect->GetTransform().Version();
    const Engine::Rect laidOut = rect->LocalRect();
    const bool changed = version != _seenVersion || laidOut.x != _seenRect.x || laidOut.y != _seenRect.y ||
                         laidOut.width != _seenRect.width || laidOut.height != _seenRect.height;
    _seenVersion = version;
    _seenRect = laidOut;
    return changed;
}

void RectTransformChangeNotifier::Update() {
    auto* rect = _rectTransform.Get();
    if (!rect || !HasChanged()) return;
    const auto& transform = rect->GetTransform();
    // The first change seen only fills the empty baselines with the present values, so it raises
    // no events by itself.
    if (!_oldSiblingIndex) _oldSiblingIndex = GetGameObject().SiblingIndex();
    if (!_oldAnchoredPosition) _oldAnchoredPosition = rect->AnchoredPosition();
    if (!_oldSizeDelta) _oldSizeDelta = rect->SizeDelta();
    if (!_oldLocalPosition) _oldLocalPosition = Xy(transform.LocalPosition());
    if (!_oldPosition) _oldPosition = Xy(transform.Position());
    ForceUpdate(false);
}

// With force, all four events are raised whatever has moved, and the current values become the new
// baseline. Each baseline is stored before its event, so a handler that calls back in here does
// not meet the same change again.
void RectTransformChangeNotifier::ForceUpdate(bool force) {
    auto* rect = _rectTransform.Get();
    if (!rect) return;
    // A handler may destroy this component, so the reference is checked after an event before any
    // member is touched again.
    const Engine::Ref<Engine::Component> alive(this);
    const auto& transform = rect->GetTransform();
    const int sibling = GetGameObject().SiblingIndex();
    if (force || (_oldSiblingIndex && *_oldSiblingIndex != sibling)) {
        _oldSiblingIndex = sibling;
        SiblingIndexChanged();
        if (!alive.Get()) return;
    }
    const Engine::Vector2 anchored = rect->AnchoredPosition(), sizeDelta = rect->SizeDelta();
    // A baseline moves only when its event is raised, so slow drift adds up: with an epsilon of 1
    // and steps of 0.4, the third step, at 1.2, raises it.
    if (force || Moved(_oldAnchoredPosition, anchored, _epsilon) || Moved(_oldSizeDelta, sizeDelta, _epsilon)) {
        _oldAnchoredPosition = anchored;
        _oldSizeDelta = sizeDelta;
        RectangleChanged();
        if (!alive.Get()) return;
    }
    const Engine::Vector2 local = Xy(transform.LocalPosition());
    if (force || Moved(_oldLocalPosition, local, _epsilon)) {
        _oldLocalPosition = local;
        LocalPositionChanged();
        if (!alive.Get()) return;
    }
    const Engine::Vector2 world = Xy(transform.Position());
    if (force || Moved(_oldPosition, world, _epsilon)) {
        _oldPosition = world;
        PositionChanged();
    }
}

// ---- copier -------------------------------------------------------------------------------

Engine::RectTransform* RectTransformCopier::Own() {
    if (!_cachedRectTransform)
        _cachedRectTransform = Engine::Ref<Engine::RectTransform>(Engine::RectTransform::Of(GetGameObject()));
    return _cachedRectTransform.Get();
}

void RectTransformCopier::SetTarget(RectTransformChangeNotifier* target) {
    // Setting the same target again keeps the live subscription and does not refresh.
    if (_cachedTarget.Get() == target) return;
    Unsubscribe();
    _cachedTarget = Engine::Ref<RectTransformChangeNotifier>(target);
    if (target) Subscribe();
}

void RectTransformCopier::Subscribe() {
    auto* target = _cachedTarget.Get();
    if (!target || _isSubscribed) return;
    // The handlers capture this, so the connections must be dropped before the copier goes away;
    // OnDestroy does that as well as OnDisable.
    _isSubscribed = true;
    _connections.push_back(target->LocalPositionChanged.Add([this] { Refresh(); }));
    _connections.push_back(target->PositionChanged.Add([this] { Refresh(); }));
    _connections.push_back(target->RectangleChanged.Add([this] { Refresh(); }));
    _tracker = AnchoredPositionX | AnchoredPositionY | Anchors | SizeDelta;
    if (_copyMode == CopyMode::World) _tracker |= Rotation | Scale;
    // Takes the target's place at once instead of waiting for its next change.
    Refresh();
}

void RectTransformCopier::Unsubscribe() {
    _connections.clear();
    _isSubscribed = false;
    _tracker = 0;
}

void RectTransformCopier::Refresh() {
    auto* target = _cachedTarget.Get();
    auto* from = target ? target->RectTransform() : nullptr;
    auto* own = Own();
    if (!from || !own) return;
    // Local values are relative to the parent, so the two rectangles coincide only if their
    // parents do.
    if (_copyMode == CopyMode::Local) {
        RectTransformData(*from).ApplyToTransform(*own);
        return;
    }
    auto& transform = own->GetTransform();
    transform.SetRotation(from->GetTransform().Rotation());
    transform.SetLocalScale(from->GetTransform().LocalScale());
    // The pivot first, then the pivot onto the target's pivot point (the midpoint of its corners
    // for a centred pivot): a rectangle pivoted elsewhere then sits exactly on its target too.
    const Engine::Vector2 d = own->Pivot() - from->Pivot();
    if (glm::dot(d, d) >= 1e-10f) own->SetPivot(from->Pivot());
    _worldCorners = from->WorldCorners();
    const Engine::Vector2 pivot = from->Pivot();
    // Corner 0 is the origin, corner 3 lies along the width and corner 1 along the height. With
    // these at (10, 20), (110, 20) and (10, 60), a pivot of (0.5, 0.5) gives (60, 40) and a pivot
    // of (0, 1) gives (10, 60).
    const Engine::Vector2 point = _worldCorners[0] + (_worldCorners[3] - _worldCorners[0]) * pivot.x +
                                  (_worldCorners[1] - _worldCorners[0]) * pivot.y;
    // The corners are flat points, so the depth comes from the target's own position.
    SetWorldPosition(*own, {point, from->GetTransform().Position().z});
    own->SetSizeWithCurrentAnchors(0, from->Size().x);
    own->SetSizeWithCurrentAnchors(1, from->Size().y);
}

void RectTransformCopier::OnEnable() {
    SetTarget(_target.Get());
    // Forcing the events also reaches the target's other listeners and resets its baselines. For
    // this copier it means further refreshes after the one made on subscribing.
    if (auto* target = _cachedTarget.Get()) target->ForceUpdate(true);
}

// Clearing the remembered target matters as much as unsubscribing: if it stayed, SetTarget in the
// next OnEnable would see the same target and return without subscribing.
void RectTransformCopier::OnDisable() { SetTarget(nullptr); }

void RectTransformCopier::OnDestroy() { Unsubscribe(); }

} // namespace Frostmere::Game::Runtime::UI
