#pragma once
// The front end for one-shot sound effects: pooled players, routing to the four mixer groups,
// and the groups' volume fades. Process-wide; the composition root gives it the runtime and the
// configuration loader before the start-up hook Initialize runs.
#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class AudioSource;
class AudioSystem;
class Runtime;
class Transform;
class TweenManager;
} // namespace Engine

namespace Frostmere {

namespace Audio {
class AudioManagerConfig;
}
class AudioClipAsset;
class AudioSourcePoolable;

class AudioManager {
public:
    using ConfigLoader = std::function<std::vector<std::unique_ptr<Audio::AudioManagerConfig>>()>;

    struct Environment {
        Engine::Runtime* runtime = nullptr;
        Engine::AudioSystem* audio = nullptr;
        Engine::TweenManager* tweens = nullptr;
        // Every configuration found under "AudioManagerConfig"; the first one is used.
        ConfigLoader loadConfigs;
    };
    static void SetEnvironment(Environment environment);

    // Start-up hook: the template player, the configuration and the pool.
    static void Initialize();
    static bool IsInitialized();

    // The source that will play the sound next frame, or none (no asset, or not initialised).
    static Engine::AudioSource* Play(AudioClipAsset* clip);

    static void SetMasterVolume(float volume, float duration = 0, float delay = 0);
    static void SetMusicVolume(float volume, float duration = 0, float delay = 0);
    static void SetSoundVolume(float volume, float duration = 0, float delay = 0);
    static void SetAmbientVolume(float volume, float duration = 0, float delay = 0);

    static Audio::AudioManagerConfig* Config();
    static std::size_t PoolCountAll();
    static std::size_t PoolCountInactive();

    // Ends the process-wide state; the objects themselves go with their runtime.
    static void Shutdown();

private:
    struct State;
    static State& Get();
};

} // namespace Frostmere
