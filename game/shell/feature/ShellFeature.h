#pragma once
// The shell's part of the game: the settings, audio and haptics for the process, the haptics
// start-up step, the shell's rows of the core services, and the input, music, screen wipe and
// loading overlay of the game scene.
#include "game/shell/composition/GameFeature.h"

#include <memory>
#include <vector>

namespace Engine {
class DeviceInfo;
class IHapticDevice;
} // namespace Engine

namespace Frostmere {

class CanvasGroupOverlay;
class WindowDisplayTarget;
class WindowFrameRateTarget;

class ShellFeature final : public GameFeature {
public:
    ShellFeature();
    ~ShellFeature() override;
    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddStartupSteps(Engine::GameObject& startup, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    std::unique_ptr<Engine::IHapticDevice> _haptics;
    std::unique_ptr<Engine::DeviceInfo> _device;
    std::unique_ptr<WindowFrameRateTarget> _frameRate;
    std::unique_ptr<WindowDisplayTarget> _display;
    // The loading overlay of the current game scene.
    std::unique_ptr<CanvasGroupOverlay> _loadingOverlay;
};

} // namespace Frostmere
