#pragma once
// An orthographic camera above the rider that renders the interaction area (trails in the snow,
// bent grass) into a texture, published with the area's centre and size as global shader
// values for the grass and snow shaders.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

namespace Frostmere {

// The layer only the interaction-area camera draws: trails and marks the grass reacts to.
inline constexpr int InteractionLayer = 30;

class InteractionAreaCamera final : public Engine::Component {
public:
    static constexpr const char* GlobalTexName = "_GlobalEffectRT";
    static constexpr const char* GlobalOrthoName = "_OrthographicCamSize";

    Engine::Ref<Engine::GameObject> _targetFollow;
    // The rider, when the area should lean towards it from the followed target.
    Engine::Ref<Engine::GameObject> _additionalTargetFollow;
    float _position = 0;
    Engine::Vector3 _offset{0};
    Engine::TexturePtr rt;
    // Moves once a second instead of every frame.
    bool isPaced = false;

    bool PaceRunning() const { return paceRunning; }
    // Where the camera goes for the current targets.
    Engine::Vector3 WantedPosition() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    const char* TypeName() const override { return "InteractionAreaCamera"; }

private:
    void Publish();
    void MoveCamera();

    Engine::Camera* _camera = nullptr;
    float orthoMem = 0;
    float _paceWait = 0;
    bool paceRunning = false;
};

} // namespace Frostmere
