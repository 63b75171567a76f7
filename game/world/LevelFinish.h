#pragma once
// The finish line of a level: when the rider crosses it, the line's material shows a contact
// effect spreading from the contact point, and the confetti and fireworks placed in the level
// move to the rider's side and play one after the other. Held by the level controller.
#include "game/world/WorldSound.h"

#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <vector>

namespace Frostmere {

class FinishFX;
class FinishFirework;

class LevelFinish {
public:
    LevelFinish();
    ~LevelFinish();
    LevelFinish(const LevelFinish&) = delete;
    LevelFinish& operator=(const LevelFinish&) = delete;

    SoundAsset _finishSound;
    Engine::Ref<Engine::GameObject> _finishline;
    float _perGroundConfettiDelay = 0.1f;
    float _perFireworksDelay = 0.1f;
    Engine::MaterialPtr _finishMaterial;
    // Plays the finish sounds; the audio front end when none is given.
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;

    // The finish line's world z.
    float Position() const;
    Engine::Material* FinishMaterial();
    void Init(Engine::Transform& root);
    void Restart();
    // Once per run: a second crossing before the next restart changes nothing.
    void Play(const Engine::Vector3& contactPoint);

    const std::vector<Engine::Ref<FinishFX>>& GroundConfettis() const { return _groundConfettis; }
    const std::vector<Engine::Ref<FinishFirework>>& Fireworks() const { return _fireworks; }
    int PlayCount() const { return _plays; }

private:
    void Replace(const Engine::Vector3& p);
    void SetContact(float v);

    Engine::Runtime* _runtime = nullptr;
    std::vector<Engine::Ref<FinishFX>> _groundConfettis;
    std::vector<Engine::Ref<FinishFirework>> _fireworks;
    Engine::Tween _finishFade;
    bool _playedThisRun = false;
    int _plays = 0;
    Engine::Connection _restart;
};

} // namespace Frostmere
