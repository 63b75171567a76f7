#pragma once
// The full-screen cover over a level change. Its alpha fades over `duration` of game time; the
// load flow shows it at once and hides it at once after the first load, with the fade later.
// It covers the world as it is replaced; the interface stays drawn over it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace Frostmere {

class LevelLoadingScreen final : public Engine::Component {
public:
    float duration = 1.0f;
    // What makes up the cover: each one's colour takes the alpha, its red, green and blue kept.
    std::vector<Engine::Ref<Engine::MeshRenderer>> renderers;
    std::vector<Engine::Ref<Engine::Graphic>> graphics;

    void Show(bool instant);
    void Hide(bool instant);
    float Alpha() const { return _alpha; }
    bool IsFading() const { return _fading; }

    void Update() override;
    const char* TypeName() const override { return "LevelLoadingScreen"; }

private:
    void FadeTo(float target, bool instant);
    void SetAlpha(float alpha);
    float _alpha = 1.0f;
    float _from = 1.0f;
    float _target = 1.0f;
    float _elapsed = 0.0f;
    bool _fading = false;
};

} // namespace Frostmere
