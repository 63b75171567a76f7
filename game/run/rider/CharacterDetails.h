/*
 * Both animated components look up what they need once, in Awake, and then run on timers of their
 * own. The renderer and the bone therefore have to be set before Awake; a renderer given later
 * changes no texture.
 */
#pragma once
// Small touches on a character: blinking eyes, a bone that sways for ever, and a holder of the
// character's references.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

#include <random>

namespace Engine {
class Animator;
class MeshRenderer;
class Material;
} // namespace Engine

namespace Frostmere {

class Ragdoll;

struct Range {
    float min = 0, max = 0;
};

class BlinkProcessor final : public Engine::Component {
public:
    Engine::TexturePtr eyesOpened, eyesClosed;
    // Seconds the eyes stay open, drawn anew for each blink.
    Range blinkInterval{2.0f, 5.0f};
    float blinkDuration = 0.12f;
    void SetRenderer(Engine::MeshRenderer* renderer) { _renderer = renderer; }
    bool EyesClosed() const { return _closed; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    const char* TypeName() const override { return "BlinkProcessor"; }

private:
    void SetClosed(bool closed);
    Engine::MeshRenderer* _renderer = nullptr;
    // Belongs to the renderer; while null, blinking only changes _closed.
    Engine::Material* _material = nullptr;
    bool _closed = false;
    // Seconds until the eyes next open or close.
    float _left = 0;
    std::mt19937 _random{std::random_device{}()};
};

class BoneSway final : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> bone;
    // Must not be zero, because Sway normalizes it.
    Engine::Vector3 parentSpaceAxis{0, 0, 1};
    // Degrees to either side of rest, so 8 swings through 16.
    float angle = 8;
    // Seconds for one swing; there and back takes twice that, 1.2 here. Zero or less stops the
    // sway.
    float duration = 0.6f;
    float sideAngle = 0;
    // Radians per second inside the sine: 4 gives a cycle of about 1.57 seconds.
    float sideFrequency = 4;
    float Duration() const { return duration; }

    void Awake() override;
    void OnEnable() override { _elapsed = 0; }
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "BoneSway"; }

private:
    Engine::Quaternion Sway(float degrees) const;
    Engine::Quaternion _restRotation{1, 0, 0, 0};
    // Restarts at 0 on enabling, so the sway begins at -angle.
    float _elapsed = 0;
};

class Character final : public Engine::Component {
public:
    Engine::Animator* animator = nullptr;
    Ragdoll* ragdoll = nullptr;
    const char* TypeName() const override { return "Character"; }
};

} // namespace Frostmere
