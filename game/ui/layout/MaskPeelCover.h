#pragma once
// Hides a cell behind a cover picture and peels it away along the diagonal as the progress goes
// from 0 to 1: a square mask slides to the upper left while the picture stays put, a folded flap
// mirrors the picture across the peel line, and both fade out over the last stretch.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/IRectDimensionsListener.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace Frostmere::Runtime::UI {

class MaskPeelCover final : public Engine::Component, public Engine::IRectDimensionsListener {
public:
    static constexpr float FadeStartProgress = 0.718f;

    struct Parts {
        Engine::Mask* mask = nullptr;              // on the rectangle that slides away
        Engine::RectTransform* bounds = nullptr;   // its size is the cover's size
        Engine::RectTransform* surface = nullptr;  // the cover picture, inside the mask
        Engine::RectTransform* fold = nullptr;     // the folded flap, in the mask's frame
        Engine::RectTransform* foldSource = nullptr; // optional: what the flap mirrors
        Engine::CanvasGroup* foldAlpha = nullptr;
        Engine::GameObject* content = nullptr;     // optional: shown until the peel completes
    };
    const char* TypeName() const override { return "MaskPeelCover"; }
    void SetParts(const Parts& parts);

    float Progress() const { return _progress; }
    void SetProgress(float progress);
    float Padding() const { return _padding; }
    void SetPadding(float padding) {
        _padding = padding < 0 ? 0 : padding;
        _appliedProgress = -1;
    }

    // Places the mask, surface and flap for the current progress; nothing when it is up to date.
    void Apply();

    // The geometry of one application, for a cover of size (w, h).
    struct Geometry {
        float radius = 0, maskSize = 0, distance = 0, fade = 1;
    };
    static Geometry Measure(Engine::Vector2 size, float padding, float progress);

    void OnEnable() override;
    void LateUpdate() override;
    void OnRectDimensionsChanged() override { Apply(); }

private:
    Engine::Ref<Engine::Mask> _mask;
    Engine::Ref<Engine::RectTransform> _bounds, _surface, _fold, _foldSource;
    Engine::Ref<Engine::CanvasGroup> _foldAlpha, _surfaceGroup;
    Engine::Ref<Engine::GameObject> _content;
    bool _surfaceGroupLooked = false;
    float _progress = 0;
    float _padding = 64;
    Engine::Vector2 _appliedSize{0, 0};
    float _appliedProgress = -1;
};

} // namespace Frostmere::Runtime::UI
