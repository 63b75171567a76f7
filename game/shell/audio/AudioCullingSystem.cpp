/*
 * Plays the registered looping sources that lie within their own maximum distance of the listener
 * and stops the others. Register and Unregister only edit the list and mark it dirty. Tick then
 * drops dead references, rebuilds the arrays if needed, copies the positions, runs the distance
 * job and acts on its results. The arrays match the source list index by index, so a change to the
 * list must lead to a rebuild before the next job. A static list of live systems lets holders of a
 * raw pointer check it first.
 */
#include "game/shell/audio/AudioCullingSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <thread>

namespace Frostmere::Runtime::Core::Audio {
namespace {

// Below this many sources a worker costs more than the test itself.
constexpr std::size_t ParallelThreshold = 2048;

// Left squared to avoid a root; callers must compare it with a squared limit.
float DistanceSq(const Engine::Vector3& a, const Engine::Vector3& b) {
    const Engine::Vector3 d = a - b;
    return glm::dot(d, d);
}

std::vector<const AudioCullingSystem*>& LiveSystems() {
    static std::vector<const AudioCullingSystem*> systems;
    return systems;
}

} // namespace

AudioCullingSystem::AudioCullingSystem(ListenerSource listener, Engine::Random& random)
    : _listener(std::move(listener)), _random(&random) {
    LiveSystems().push_back(this);
}

AudioCullingSystem::~AudioCullingSystem() { std::erase(LiveSystems(), this); }

bool AudioCullingSystem::IsAlive(const AudioCullingSystem* system) {
    const auto& live = LiveSystems();
    return system && std::find(live.begin(), live.end(), system) != live.end();
}

void AudioDistanceJob::Execute(std::size_t i) const {
    // The limit itself counts as within range: a maximum distance of 25 is stored as 625, so a
    // source 25 away still plays.
    IsWithinRange[i] = MaxDistancesSq[i] >= DistanceSq(ListenerPosition, Positions[i]) ? 1 : 0;
}

void AudioDistanceJob::Run(std::size_t count) const {
    if (count < ParallelThreshold) {
        for (std::size_t i = 0; i < count; ++i) Execute(i);
        return;
    }
    // hardware_concurrency may return 0 when the count is unknown; the clamp keeps the division
    // below valid.
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    // Rounded up so that no index is left over: 5000 sources and 4 workers give batches of 1250,
    // three on new threads and the first on the calling thread.
    const std::size_t batch = (count + workers - 1) / workers;
    std::vector<std::jthread> threads;
    for (std::size_t begin = batch; begin < count; begin += batch)
        threads.emplace_back([this, begin, end = std::min(count, begin + batch)] {
            // Batches don't overlap and each index writes only its own byte, so no lock is needed.
            for (std::size_t i = begin; i < end; ++i) Execute(i);
        });
    for (std::size_t i = 0; i < std::min(batch, count); ++i) Execute(i);
    // The jthreads join here: the job is complete before anyone reads the results.
}

void AudioCullingSystem::Register(Engine::AudioSource& source) {
    Engine::Ref<Engine::AudioSource> ref(&source);
    // A source registered twice is kept once, so one Unregister is enough to remove it.
    if (std::find(_audioSources.begin(), _audioSources.end(), ref) != _audioSources.end()) return;
    _audioSources.push_back(ref);
    _isDirty = true;
}

void AudioCullingSystem::Unregister(Engine::AudioSource& source) {
    Engine::Ref<Engine::AudioSource> ref(&source);
    auto it = std::find(_audioSources.begin(), _audioSources.end(), ref);
    if (it == _audioSources.end()) return;
    _audioSources.erase(it);
    // Erasing shifts the later sources down, which leaves their stored distances at the wrong
    // indexes until the rebuild.
    _isDirty = true;
}

void AudioCullingSystem::Initialize() { Allocate(); }

void AudioCullingSystem::Allocate() {
    // Twice the present count leaves room to grow: 10 sources get the minimum of 64, 40 get 80.
    _capacity = std::max(MinimumCapacity, 2 * _audioSources.size());
    _positions.assign(_capacity, Engine::Vector3(0));
    _maxDistancesSq.assign(_capacity, 0.0f);
    _results.assign(_capacity, 0);
}

void AudioCullingSystem::Free() {
    _positions.clear();
    _maxDistancesSq.clear();
    _results.clear();
    _capacity = 0;
}

void AudioCullingSystem::Tick() {
    if (_audioSources.empty()) return;
    // A source destroyed without unregistering is dropped rather than read.
    const auto before = _audioSources.size();
    std::erase_if(_audioSources, [](const auto& ref) { return !ref; });
    if (_audioSources.size() != before) _isDirty = true;
    if (_isDirty || _capacity < _audioSources.size()) {
        Free();
        Allocate();
        for (std::size_t i = 0; i < _audioSources.size(); ++i) {
            // Read only during a rebuild, so a source's later change of maximum distance counts
            // from the next rebuild on.
            const float d = _audioSources[i]->MaxDistance();
            _maxDistancesSq[i] = d * d;
        }
        _isDirty = false;
    }
    // Positions are copied on this thread each frame; the workers then read plain arrays and touch
    // no engine objects.
    for (std::size_t i = 0; i < _audioSources.size(); ++i) _positions[i] = _audioSources[i]->GetTransform().Position();

    AudioDistanceJob job;
    const Engine::Transform* listener = _listener ? _listener() : nullptr;
    job.ListenerPosition = listener ? listener->Position() : Engine::Vector3(0);
    job.Positions = _positions.data();
    job.MaxDistancesSq = _maxDistancesSq.data();
    job.IsWithinRange = _results.data();
    job.Run(_audioSources.size());

    for (std::size_t i = 0; i < _audioSources.size(); ++i) {
        Engine::AudioSource& source = *_audioSources[i];
        if (_results[i]) {
            if (!source.IsPlaying() && source.Clip()) {
                // A random starting point keeps sources that share a clip from sounding in step
                // when they come into range together.
                const float at = _random->Value() * source.Clip()->Length();
                source.Play();
                source.SetTime(at); // playing starts at the beginning; move after it
            }
            source.SetPriority(InRangePriority);
        } else {
            if (source.IsPlaying()) source.Stop();
            source.SetPriority(CulledPriority);
        }
    }
}

// The source list stays; with the capacity at 0, a later Tick that finds sources would allocate
// again.
void AudioCullingSystem::Dispose() { Free(); }

} // namespace Frostmere::Runtime::Core::Audio
