#pragma once
// Relays and flags that the level scenes hang on triggers and colliders: a tag-filtered relay of
// trigger entries and exits, a relay of collisions, the high-score flag's trigger, a flag that
// pops up and swings when hit, and a ramp whose texture cycles.
#include "game/shell/storage/CallbackList.h"
#include "game/world/WorldSound.h"

#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"

#include <string>
#include <vector>

namespace Frostmere {

// What a collision relay hands its contacts to (a snowball bursting on what it hits): a component
// on the object the relay names.
class ICollisionReceiver : public Engine::Component {
public:
    virtual void OnRelayedCollision(const Engine::Collision& collision) = 0;
};

class TriggerEvents final : public Engine::Component {
public:
    using Listener = CallbackList<Engine::Collider&>::Listener;

    std::string _tag;
    bool _oncePerRun = true;
    int _timesToProc = 0; // fire at every n-th counted contact; 0 and 1 fire at each
    CallbackList<Engine::Collider&> _onEnter;
    CallbackList<Engine::Collider&> _onExit;
    bool _enterTriggered = false, _exitTriggered = false;
    int _enterTimes = 0, _exitTimes = 0;

    // The listener stays until its connection is dropped or handed back to the Remove operation.
    [[nodiscard]] Engine::Connection AddOnEnterListener(Listener listener) { return _onEnter.Add(std::move(listener)); }
    static void RemoveOnEnterListener(Engine::Connection& listener) { listener.Release(); }
    [[nodiscard]] Engine::Connection AddOnExitListener(Listener listener) { return _onExit.Add(std::move(listener)); }
    static void RemoveOnExitListener(Engine::Connection& listener) { listener.Release(); }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    // Wiring the scene file asks for, kept as long as the relay lives.
    void Keep(Engine::Connection connection) { _sceneLinks.push_back(std::move(connection)); }

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
    const char* TypeName() const override { return "TriggerEvents"; }

private:
    void OnRestart();
    Engine::Connection _restart;
    std::vector<Engine::Connection> _sceneLinks;
    void Relay(Engine::Collider& other, bool& latch, int& times, const CallbackList<Engine::Collider&>& event);
};

class OnCollisionTrigger final : public Engine::Component {
public:
    std::string _tag;
    CallbackList<const Engine::Collision&> _onTrigger;
    void Keep(Engine::Connection connection) { _sceneLinks.push_back(std::move(connection)); }

    void OnCollisionEnter(const Engine::Collision& collision) override;
    const char* TypeName() const override { return "OnCollisionTrigger"; }

private:
    std::vector<Engine::Connection> _sceneLinks;
};

// Raises the touch of the high-score flag at most once a run.
class HighscoreFlagTrigger final : public Engine::Component {
public:
    bool _triggerred = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    const char* TypeName() const override { return "HighscoreFlagTrigger"; }

private:
    void OnRestart();
    Engine::Connection _restart;
};

class FlagAnimation final : public Engine::Component {
public:
    float _startAngle = -130.0f; // degrees about world z the pop-up starts from
    float _duration = 0.5f;
    SoundAsset _punchSound;
    std::string _punchSoundClip;
    float _punchVelocityClamp = 40.0f;
    float _punchStrength = 2.0f; // degrees of swing per unit of velocity
    float _punchDuration = 1.5f;
    int _punchFrequency = 5;
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;

    bool IsAnimating() const { return _isAnimating; }
    // Swings the flag as if hit at this velocity.
    void Swing(Engine::Vector3 velocity);

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    const char* TypeName() const override { return "FlagAnimation"; }

private:
    Engine::Sequence _sequence;
    Engine::Tween _punch;
    bool _isAnimating = false;
};

class TextureChanger final : public Engine::Component {
public:
    Engine::Ref<Engine::MeshRenderer> _rampRenderer;
    std::vector<Engine::TexturePtr> _textures;
    float _timeBetweenChange = 0.1f;
    int _textureIndex = 0;
    Engine::MaterialPtr _textureMaterial;
    bool _useOwnRenderer = false; // the renderer beside it, once that renderer exists

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "TextureChanger"; }

private:
    void Next();
    Engine::Tween _cycle;
};

} // namespace Frostmere
