/*
 * Copies pointers and callbacks from one setup struct into the audio, settings and time services,
 * then registers the start-up hooks that use them. It must run before the hook groups do, and the
 * engine objects must outlive the services' use of them.
 */
#include "game/shell/settings/ShellServicesSetup.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/audio/AudioManagerConfig.h"
#include "game/shell/overlays/TimeManager.h"
#include "game/shell/settings/Settings.h"
#include "game/shell/settings/StartupHooks.h"

namespace Frostmere {

void ConfigureShellServices(const ShellServicesSetup& setup) {
    Engine::Runtime* runtime = setup.runtime;
    AudioManager::Environment audio;
    audio.runtime = runtime;
    audio.audio = setup.audio;
    audio.tweens = setup.tweens;
    if (setup.audio) {
        // Loading is deferred, so the lambda copies the pointers and the path instead of referring
        // to setup.
        audio.loadConfigs = [system = setup.audio, tweens = setup.tweens,
                             file = setup.content / "config" / "AudioManagerConfig.json"] {
            std::vector<std::unique_ptr<Audio::AudioManagerConfig>> configs;
            configs.push_back(Audio::AudioManagerConfig::Load(file, system->Mixer(), system->Clips(), tweens));
            return configs;
        };
    }
    AudioManager::SetEnvironment(std::move(audio));

    // Filled by position: the order must match the fields of Settings::Environment. The two
    // callbacks share a type, so swapping them would still compile.
    Settings::SetEnvironment({setup.frameRate, setup.tweens, setup.subscribeRemoteConfig, setup.setUpPublisher, setup.display});
    TimeManager::SetRuntime(runtime);
    StartupHooks::AddShellHooks(setup.deviceRegion, setup.requestCountryCode);
}

} // namespace Frostmere
