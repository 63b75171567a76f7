#pragma once
// The tuning of the collector and the magnet, set on their facades.
#include "engine/core/Math.h"

namespace Frostmere::Runtime::Features::Player::Mechanics {

struct PlayerCollectableCollectorConfig {
    float _radius = 1.2f;
    Engine::Vector3 _offset{0, 0.6f, 0};
    float Radius() const { return _radius; }
    const Engine::Vector3& Offset() const { return _offset; }
};

struct PlayerMagnetConfig {
    bool _isFeatureEnabled = true;
    float _radius = 8.0f;
    Engine::Vector3 _attractionOffset{0, 0.8f, 0};
    bool IsFeatureEnabled() const { return _isFeatureEnabled; }
    float Radius() const { return _radius; }
    const Engine::Vector3& AttractionOffset() const { return _attractionOffset; }
};

} // namespace Frostmere::Runtime::Features::Player::Mechanics
