/*
 * Gives each row of a list a twin rectangle under a layout group and moves the row after it.
 * InitializeAsync makes the twins through CreateTweenTarget, forces a layout and, once the wait is
 * over, puts the rows on their starting snapshots. From then on Update reads the twin's rectangle
 * and either copies it or takes one damped step towards it, with _velocity carrying the speed from
 * frame to frame. Enabling, disabling or destroying a row does the same to a twin made through a
 * group.
 */
#include "game/ui/layout/LayoutTween.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/layout/RectTransformFollowers.h"

namespace Frostmere::Game::Runtime::UI {

Engine::RectTransform* LayoutTweenElement::SelfRectTransform() {
    if (!_cachedRectTransform)
        _cachedRectTransform = Engine::Ref<Engine::RectTransform>(Engine::RectTransform::Of(GetGameObject()));
    return _cachedRectTransform.Get();
}

Engine::LayoutElement* LayoutTweenElement::LayoutElement() {
    if (!_cachedLayoutElement)
        _cachedLayoutElement = Engine::Ref<Engine::LayoutElement>(GetGameObject().GetComponent<Engine::LayoutElement>());
    return _cachedLayoutElement.Get();
}

// The group reference doubles as the "already made" mark, so calling this again for a row that has
// its placeholder changes nothing.
void LayoutTweenElement::CreateTweenTarget(LayoutTweenGroup& group) {
    if (_tweenGroup) return;
    _tweenGroup = Engine::Ref<LayoutTweenGroup>(&group);
    auto* container = group.TweenTargetsContainer();
    if (!container) return;
    Engine::GameObject& target = container->GetGameObject().CreateChild(GetGameObject().Name() + " (TweenTarget)");
    auto& rect = target.AddComponent<Engine::RectTransform>();
    auto& layout = target.AddComponent<Engine::LayoutElement>();
    target.AddComponent<RectTransformChangeNotifier>();
    // The group arranges children in sibling order, so the placeholder takes the row's own index
    // to land in the same slot.
    target.SetSiblingIndex(GetGameObject().SiblingIndex());
    // The group measures the placeholder, not the row, so the row's layout settings are copied
    // here. It is a one-time copy: later changes to the row's layout element do not reach the
    // placeholder.
    if (auto* own = LayoutElement()) {
        layout.SetIgnoreLayout(own->IgnoreLayout());
        layout.SetLayoutPriority(own->LayoutPriority());
        layout.SetMinSize(own->MinSize(0), own->MinSize(1));
        layout.SetPreferredSize(own->PreferredSize(0), own->PreferredSize(1));
        layout.SetFlexibleSize(own->FlexibleSize(0), own->FlexibleSize(1));
    }
    // Until the layout places it, the placeholder has the element's size.
    if (auto* self = SelfRectTransform()) {
        const Engine::Vector2 size = self->Size();
        // A row that has not been laid out yet reports a size of 0 by 0, and its size delta is
        // then used instead.
        rect.SetSizeDelta(size.x > 0 || size.y > 0 ? size : self->SizeDelta());
    }
    target.SetActive(GetGameObject().ActiveInHierarchy());
    SetTargetRectTransform(&rect);
}

// A pooled row put away leaves no gap in the list: its placeholder is away with it.
void LayoutTweenElement::SetTargetActive(bool active) {
    // Without a group the target was handed in through SetTargetRectTransform and is not this
    // element's to switch. OnDestroy makes the same distinction.
    if (!_tweenGroup) return;
    if (auto* target = _target.Get(); target && target->GetGameObject().ActiveSelf() != active)
        target->GetGameObject().SetActive(active);
}

void LayoutTweenElement::OnEnable() { SetTargetActive(true); }

void LayoutTweenElement::OnDisable() { SetTargetActive(false); }

void LayoutTweenElement::Update() {
    if (!IsTweenEnabled) return;
    auto* target = _target.Get();
    auto* self = SelfRectTransform();
    if (!target || !self) return;
    const RectTransformData goal(*target);
    if (!IsSmoothingEnabled) {
        // The snapshot's apply leaves out the sibling index, so it is set separately here.
        goal.ApplyToTransform(*self);
        GetGameObject().SetSiblingIndex(goal.siblingIndex);
        return;
    }
    const RectTransformData current(*self);
    // While gliding, the row keeps its old sibling index and takes the placeholder's only on
    // arrival.
    if (RectTransformData::ApproximatelyInPlace(current, goal)) {
        if (current.siblingIndex != goal.siblingIndex) GetGameObject().SetSiblingIndex(goal.siblingIndex);
        return;
    }
    const float dt = GetRuntime().GetTime().DeltaTime();
    RectTransformData::SmoothDamp(current, goal, _velocity, _smoothTime, dt).ApplyToTransform(*self);
}

void LayoutTweenElement::OnDestroy() {
    if (auto* target = _target.Get(); target && _tweenGroup) GetRuntime().Destroy(target->GetGameObject());
}

void LayoutTweenGroup::SetTweenTargetsContainer(Engine::LayoutGroup* container) {
    _tweenTargetsContainer = Engine::Ref<Engine::LayoutGroup>(container);
    // The rectangle is looked up lazily, so the cached one must go or the getter would keep
    // returning the old container's.
    _tweenTargetsContainerRectTransform.Reset();
}

Engine::RectTransform* LayoutTweenGroup::TweenTargetsContainerRectTransform() {
    if (!_tweenTargetsContainerRectTransform)
        if (auto* container = _tweenTargetsContainer.Get())
            _tweenTargetsContainerRectTransform = Engine::Ref<Engine::RectTransform>(
                Engine::RectTransform::Of(container->GetGameObject()));
    return _tweenTargetsContainerRectTransform.Get();
}

void ForceLayoutRebuild(Engine::RectTransform& rect) {
    Engine::Canvas* root = nullptr;
    // The walk goes on to the top of the hierarchy, so with nested canvases the outermost one
    // wins. It is laid out only if its object has no parent; otherwise the call does nothing.
    for (Engine::GameObject* o = &rect.GetGameObject(); o; o = o->Parent())
        if (auto* canvas = o->GetComponent<Engine::Canvas>()) root = canvas;
    auto* ui = rect.GetRuntime().GetSystem<Engine::UiSystem>();
    if (root && ui && !root->GetGameObject().Parent()) ui->LayoutCanvas(*root);
}

Engine::Task<void> LayoutTweenGroup::InitializeAsync(std::vector<LayoutTweenElement*> elements, Engine::RectTransform& content,
                                                     SetupFunc setupFunc, Engine::CancellationToken token) {
    // Rows can be destroyed during the wait below, so weak references are kept across it instead
    // of the raw pointers. Null entries are dropped here.
    std::vector<Engine::Ref<LayoutTweenElement>> refs;
    for (auto* element : elements) {
        if (!element) continue;
        element->CreateTweenTarget(*this);
        refs.emplace_back(element);
    }
    ForceLayoutRebuild(content);
    // Without a scheduler there is no wait, and the rows are placed straight after the forced
    // layout.
    if (auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>()) {
        for (int frame = 0; frame < 2; ++frame) {
            auto wait = scheduler->NextFrame(token);
            co_await wait;
        }
    }
    // Rows put away meanwhile are skipped.
    for (auto& ref : refs)
        if (auto* element = ref.Get(); element && setupFunc)
            if (auto* self = element->SelfRectTransform()) setupFunc(*element).ApplyToTransform(*self);
}

} // namespace Frostmere::Game::Runtime::UI
