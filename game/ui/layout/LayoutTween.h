#pragma once
// Rows that glide: a layout group arranges invisible placeholders (tween targets), and each
// visible element smooth-damps every frame towards its placeholder, so reordering, inserting
// or resizing the rows of a list animates by itself.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/layout/RectTransformData.h"

#include <functional>
#include <vector>

namespace Frostmere::Game::Runtime::UI {

class LayoutTweenElement;

// Owns the placeholders of a list in its layout group.
class LayoutTweenGroup final : public Engine::Component {
public:
    using SetupFunc = std::function<RectTransformData(LayoutTweenElement&)>;
    const char* TypeName() const override { return "LayoutTweenGroup"; }

    void SetTweenTargetsContainer(Engine::LayoutGroup* container);
    Engine::LayoutGroup* TweenTargetsContainer() const { return _tweenTargetsContainer.Get(); }
    Engine::RectTransform* TweenTargetsContainerRectTransform();

    // Creates the missing placeholders, lays the content out, waits two frames (the layout
    // settles), then places each element on setupFunc(element).
    Engine::Task<void> InitializeAsync(std::vector<LayoutTweenElement*> elements, Engine::RectTransform& content,
                                       SetupFunc setupFunc, Engine::CancellationToken token = {});

private:
    Engine::Ref<Engine::LayoutGroup> _tweenTargetsContainer;
    Engine::Ref<Engine::RectTransform> _tweenTargetsContainerRectTransform;
};

// Needs a layout element on its object. Follows TargetRectTransform while IsTweenEnabled.
class LayoutTweenElement final : public Engine::Component {
public:
    const char* TypeName() const override { return "LayoutTweenElement"; }

    bool IsTweenEnabled = true;
    bool IsSmoothingEnabled = true;
    float _smoothTime = 0.5f;

    Engine::RectTransform* TargetRectTransform() const { return _target.Get(); }
    void SetTargetRectTransform(Engine::RectTransform* target) { _target = Engine::Ref<Engine::RectTransform>(target); }
    Engine::RectTransform* SelfRectTransform();
    Engine::LayoutElement* LayoutElement();
    LayoutTweenGroup* TweenGroup() const { return _tweenGroup.Get(); }
    const RectTransformDataVelocity& Velocity() const { return _velocity; }

    // Makes the placeholder under the group's container, once.
    void CreateTweenTarget(LayoutTweenGroup& group);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetTargetActive(bool active);
    Engine::Ref<LayoutTweenGroup> _tweenGroup;
    Engine::Ref<Engine::LayoutElement> _cachedLayoutElement;
    Engine::Ref<Engine::RectTransform> _cachedRectTransform;
    Engine::Ref<Engine::RectTransform> _target;
    RectTransformDataVelocity _velocity;
};

// Lays out at once the whole canvas tree that holds the rectangle.
void ForceLayoutRebuild(Engine::RectTransform& rect);

} // namespace Frostmere::Game::Runtime::UI
