/*
 * Runs a slot that shows one of two buttons inside a shared canvas group and takes it away again.
 * Show picks the button and restores the full look; Lock stops input; Collapse shrinks the height
 * and opacity together, while Fade changes opacity alone. Both exits end in Hide. Heights are
 * always computed from the values read at construction, so the layout must have its full size when
 * the slot is built.
 */
#include "game/ui/tally/VictoryItemPool.h"

#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutElement.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"

#include <memory>

namespace Frostmere::Runtime::UI::GameOver {

VictoryTripleButtonSlot::VictoryTripleButtonSlot(Engine::LayoutElement* layout, Engine::CanvasGroup& group,
                                                 Frostmere::UI::TweenButton* normalButton,
                                                 Frostmere::UI::TweenButton* bonusButton, bool bonusAnimates)
    : _layout(layout), _group(&group), _normal(normalButton), _bonus(bonusButton), _bonusAnimates(bonusAnimates) {
    if (layout) {
        // Index 1 is the height and 0 the width. Keeping the full heights here means repeated
        // scaling never compounds.
        _preferredHeight = layout->PreferredSize(1);
        _minHeight = layout->MinSize(1);
    }
}

bool VictoryTripleButtonSlot::IsVisible() const {
    auto* g = _group.Get();
    return g && g->GetGameObject().ActiveSelf();
}

void VictoryTripleButtonSlot::Reset() {
    if (auto* b = _normal.Get()) b->GetGameObject().SetActive(false);
    if (auto* b = _bonus.Get()) b->GetGameObject().SetActive(false);
    _active = nullptr;
    Hide();
    RestoreVisuals();
}

void VictoryTripleButtonSlot::Show(bool useBonusButton) {
    // Falls back to the plain button when the bonus one is wanted but absent.
    _active = useBonusButton && _bonus ? _bonus : _normal;
    if (auto* b = _normal.Get()) b->GetGameObject().SetActive(_active.Get() == b);
    if (auto* b = _bonus.Get()) b->GetGameObject().SetActive(_active.Get() == b);
    // Restored before the group is switched on, since a Fade leaves the opacity at 0 and a Lock
    // leaves input off.
    RestoreVisuals();
    if (auto* g = _group.Get()) g->GetGameObject().SetActive(true);
}

void VictoryTripleButtonSlot::Hide() {
    if (auto* g = _group.Get()) g->GetGameObject().SetActive(false);
}

void VictoryTripleButtonSlot::Lock() {
    if (auto* g = _group.Get()) g->SetInteractable(false);
}

// Scales from the stored heights, not the current ones: 120 at factor 0.5 is 60 however often it
// is called. The width is written back unchanged because the setters take both sizes.
void VictoryTripleButtonSlot::SetHeights(float factor) {
    if (auto* l = _layout.Get()) {
        l->SetPreferredSize(l->PreferredSize(0), _preferredHeight * factor);
        l->SetMinSize(l->MinSize(0), _minHeight * factor);
    }
}

void VictoryTripleButtonSlot::RestoreVisuals() {
    SetHeights(1);
    if (auto* g = _group.Get()) {
        g->SetAlpha(1);
        g->SetInteractable(true);
    }
}

// Brings the button back to rest in case an animation left it scaled or turned; both exits start
// with this.
void VictoryTripleButtonSlot::ResetActiveTransform() {
    Engine::GameObject* active = ActiveTransform();
    if (!active) return;
    active->GetTransform().SetLocalScale({1, 1, 1});
    Frostmere::UI::Tweens::SetAngleZ(*active, 0);
}

// The first test matters: with no button active and no bonus button, two null pointers would
// compare equal.
bool VictoryTripleButtonSlot::AnimatesItself() const { return _active && _active.Get() == _bonus.Get() && _bonusAnimates; }

Engine::GameObject* VictoryTripleButtonSlot::ActiveTransform() const {
    auto* b = _active.Get();
    return b ? &b->GetGameObject() : nullptr;
}

Engine::Tween VictoryTripleButtonSlot::Collapse(Engine::TweenManager* tweens, float duration) {
    ResetActiveTransform();
    auto* g = _group.Get();
    // Without a way to animate, the end state is applied at once and the returned tween is empty,
    // so there is no completion to wait for.
    if (!tweens || !g || duration <= 0) {
        Hide();
        RestoreVisuals();
        return {};
    }
    auto finish = [this, ref = Engine::Ref<Engine::CanvasGroup>(g)] {
        if (!ref) return;
        Hide();
        RestoreVisuals();
    };
    // One count from 1 to 0 drives height and opacity. With the quadratic ease-in it starts
    // slowly: at half time the value is 1 - 0.25 = 0.75, so a height of 120 is still 90.
    return Frostmere::UI::Tweens::Count(
               *tweens, 1, 0, duration,
               [this, ref = Engine::Ref<Engine::CanvasGroup>(g)](float v) {
                   if (!ref) return;
                   SetHeights(v);
                   ref->SetAlpha(v);
               },
               g)
        .SetEase(Engine::Ease::InQuad)
        .SetClock(Engine::TweenClock::Real)
        .OnComplete(finish);
}

// Keeps the height during the fade, so neighbours do not move until the group is hidden. The
// opacity stays at 0 afterwards, until Show or Reset restores it.
Engine::Tween VictoryTripleButtonSlot::Fade(Engine::TweenManager* tweens, float duration) {
    ResetActiveTransform();
    auto* g = _group.Get();
    if (!tweens || !g || duration <= 0) {
        Hide();
        return {};
    }
    return Frostmere::UI::Tweens::Alpha(*tweens, *g, 0, duration)
        .SetClock(Engine::TweenClock::Real)
        .OnComplete([this, ref = Engine::Ref<Engine::CanvasGroup>(g)] {
            if (ref) Hide();
        });
}

} // namespace Frostmere::Runtime::UI::GameOver
