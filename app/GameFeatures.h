#pragma once
// The features of this build and what each adds to start-up and to the game scene. The app owns
// the process-wide services they share (the analytics sink, the notification service).
#include <memory>

namespace Engine {
class Runtime;
class AnalyticsSink;
class DesktopNotificationService;
class DeviceInfo;
class IHapticDevice;
class Renderer;
} // namespace Engine

namespace Frostmere {
struct LaunchContext;
class WindowDisplayTarget;
class WindowFrameRateTarget;
namespace Analytics {
class SdkAnalyticsProvider;
class AppLoadingAnalytics;
class AssetCatalogAnalytics;
} // namespace Analytics
} // namespace Frostmere

namespace App {

class GameFeatures {
public:
    GameFeatures(Engine::Runtime& runtime, Frostmere::LaunchContext& context, bool headless);
    ~GameFeatures();
    GameFeatures(const GameFeatures&) = delete;
    GameFeatures& operator=(const GameFeatures&) = delete;

    // Start-up hook groups around the launch of the game.
    void BeforeLaunch();
    void AfterLaunch();
    // What joins features once the run is in the game scene.
    void AfterRunAdded(Frostmere::LaunchContext& context);

private:
    void AddAnalytics(Engine::Runtime& runtime, Frostmere::LaunchContext& context);
    void AddShellServices(Engine::Runtime& runtime, Frostmere::LaunchContext& context, bool headless);

    std::unique_ptr<Engine::AnalyticsSink> _analyticsSink;
    std::unique_ptr<Frostmere::Analytics::SdkAnalyticsProvider> _startupProvider;
    std::unique_ptr<Frostmere::Analytics::AppLoadingAnalytics> _appLoading;
    std::unique_ptr<Frostmere::Analytics::AssetCatalogAnalytics> _catalog;
    std::unique_ptr<Engine::IHapticDevice> _haptics;
    std::unique_ptr<Engine::DeviceInfo> _device;
    std::unique_ptr<Frostmere::WindowFrameRateTarget> _frameRate;
    std::unique_ptr<Frostmere::WindowDisplayTarget> _display;
};

} // namespace App
