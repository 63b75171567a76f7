#pragma once
// The features of this build and what each adds to start-up and to the game scene. The app owns
// the process-wide services they share (the analytics sink, the notification service).
#include <memory>

namespace Engine {
class Runtime;
class AnalyticsSink;
class DesktopNotificationService;
} // namespace Engine

namespace Frostmere {
struct LaunchContext;
namespace Analytics {
class SdkAnalyticsProvider;
class AppLoadingAnalytics;
class AssetCatalogAnalytics;
} // namespace Analytics
} // namespace Frostmere

namespace App {

class GameFeatures {
public:
    GameFeatures(Engine::Runtime& runtime, Frostmere::LaunchContext& context);
    ~GameFeatures();
    GameFeatures(const GameFeatures&) = delete;
    GameFeatures& operator=(const GameFeatures&) = delete;

private:
    void AddAnalytics(Engine::Runtime& runtime, Frostmere::LaunchContext& context);

    std::unique_ptr<Engine::AnalyticsSink> _analyticsSink;
    std::unique_ptr<Frostmere::Analytics::SdkAnalyticsProvider> _startupProvider;
    std::unique_ptr<Frostmere::Analytics::AppLoadingAnalytics> _appLoading;
    std::unique_ptr<Frostmere::Analytics::AssetCatalogAnalytics> _catalog;
};

} // namespace App
