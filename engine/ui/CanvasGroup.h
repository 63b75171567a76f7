#pragma once
// Fades and blocks a whole subtree: alpha multiplies down the tree, interactable and
// blocks-raycasts turn off everything below. IgnoreParentGroups starts a fresh chain.
#include "engine/core/Component.h"

namespace Engine {

class CanvasGroup : public Component {
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool v) { _interactable = v; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool v) { _blocksRaycasts = v; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool v) { _ignoreParentGroups = v; }

    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // What the groups on the object and above it add up to.
    static Effect EffectOn(const GameObject& object);

    const char* TypeName() const override { return "CanvasGroup"; }

private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

} // namespace Engine
