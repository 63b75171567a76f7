#pragma once
// Switches the level's looping ambient sources on and off by their distance to the listener,
// once a frame. The distance test is a job over the sources' positions that completes before
// its results are read.
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/di/EntryPoints.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {
class Random;
class Transform;
} // namespace Engine

namespace Frostmere::Runtime::Core::Audio {

// Per source i: within range when its maximum distance squared reaches the listener.
struct AudioDistanceJob {
    Engine::Vector3 ListenerPosition{0, 0, 0};
    const Engine::Vector3* Positions = nullptr;
    const float* MaxDistancesSq = nullptr;
    std::uint8_t* IsWithinRange = nullptr; // 1 within range

    void Execute(std::size_t i) const;
    // Runs every index; batches beyond the first go to worker threads when there are many.
    void Run(std::size_t count) const;
};

class AudioCullingSystem final : public Engine::IInitializable, public Engine::ITickable, public Engine::IDisposable {
public:
    static constexpr int InRangePriority = 128;
    static constexpr int CulledPriority = 255;
    static constexpr std::size_t MinimumCapacity = 64;

    // Where the listener is, asked every frame: the game's listener object can come after the
    // system is made, and a missing one reads as the origin.
    using ListenerSource = std::function<const Engine::Transform*()>;
    AudioCullingSystem(ListenerSource listener, Engine::Random& random);
    AudioCullingSystem(const Engine::Transform* listener, Engine::Random& random)
        : AudioCullingSystem(ListenerSource([listener] { return listener; }), random) {}
    ~AudioCullingSystem() override;
    AudioCullingSystem(const AudioCullingSystem&) = delete;
    AudioCullingSystem& operator=(const AudioCullingSystem&) = delete;

    // Providers in a level may outlive the game scene's system when both scenes end together.
    static bool IsAlive(const AudioCullingSystem* system);

    void Register(Engine::AudioSource& source);
    void Unregister(Engine::AudioSource& source);
    std::size_t Count() const { return _audioSources.size(); }
    std::size_t Capacity() const { return _capacity; }

    void Initialize() override;
    void Tick() override;
    void Dispose() override;

private:
    void Allocate();
    void Free();

    std::vector<Engine::Ref<Engine::AudioSource>> _audioSources;
    ListenerSource _listener;
    Engine::Random* _random;
    std::vector<Engine::Vector3> _positions;
    std::vector<float> _maxDistancesSq;
    std::vector<std::uint8_t> _results;
    std::size_t _capacity = 0;
    bool _isDirty = false;
};

} // namespace Frostmere::Runtime::Core::Audio
