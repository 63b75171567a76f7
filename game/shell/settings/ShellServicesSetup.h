#pragma once
// One call that hands the shell's process-wide services what they use of the engine, and adds
// the shell's start-up hooks. The start-up code then runs the hook groups in order.
#include <filesystem>
#include <functional>
#include <string>

namespace Engine {
class AudioSystem;
class Runtime;
class TweenManager;
} // namespace Engine

namespace Frostmere {

class IDisplayTarget;
class IFrameRateTarget;

struct ShellServicesSetup {
    Engine::Runtime* runtime = nullptr;
    Engine::AudioSystem* audio = nullptr;
    Engine::TweenManager* tweens = nullptr;
    IFrameRateTarget* frameRate = nullptr;
    // The shipped content folder; the audio configuration is config/AudioManagerConfig.json in it.
    std::filesystem::path content;
    std::function<void()> subscribeRemoteConfig;
    std::function<void()> setUpPublisher;
    std::function<std::string()> deviceRegion;
    // Asks the publisher for the player's country; it calls back with the code once known.
    std::function<void(std::function<void(std::string)>)> requestCountryCode;
    // The desktop window for full screen and window size; none where the display is fixed.
    IDisplayTarget* display = nullptr;
};

void ConfigureShellServices(const ShellServicesSetup& setup);

} // namespace Frostmere
