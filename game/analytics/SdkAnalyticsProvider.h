#pragma once
// The analytics provider over the publisher SDK. The user id is the installation id the SDK
// reports, kept under "UserId" so it is known before the SDK reports again.
#include "game/analytics/IAnalyticsProvider.h"
#include "game/analytics/SdkAnalyticsProgressionProvider.h"

#include <memory>

namespace Engine {
class IAnalyticsSink;
}

namespace Frostmere::Analytics {

class SdkAnalyticsProvider final : public IAnalyticsProvider {
public:
    static constexpr const char* USER_ID_KEY = "UserId";

    struct Options {
        bool batchMode = false;        // headless runs send no events
        bool analyticsEnabled = true;  // off: events are logged only
    };

    SdkAnalyticsProvider(Engine::IAnalyticsSink& sdk, Options options);
    explicit SdkAnalyticsProvider(Engine::IAnalyticsSink& sdk) : SdkAnalyticsProvider(sdk, Options{}) {}
    ~SdkAnalyticsProvider() override;
    SdkAnalyticsProvider(const SdkAnalyticsProvider&) = delete;
    SdkAnalyticsProvider& operator=(const SdkAnalyticsProvider&) = delete;

    std::string UserId() override;
    const std::optional<RunInfo>& ActualRunInfo() const override { return _actualRunInfo; }
    IAnalyticsProgressionProvider* ProgressionProvider() override { return _progression.get(); }
    Engine::Connection SubscribeUserIdChanged(std::function<void()> callback) override {
        return _userIdChanged.Add(std::move(callback));
    }

    void LogEvent(std::string_view eventName, const AnalyticsParams& eventParams, bool timed = false) override;
    void LogDebug(std::string_view eventName, std::optional<AnalyticsParams> eventParams = std::nullopt) override;
    void SetRunInfo(const RunInfo& runInfo) override { _actualRunInfo = runInfo; }
    void SetSoftCurrency(std::string_view currency) override;
    void SetHardCurrency(std::string_view currency) override;
    void SetCustomSegment(std::string_view segment) override;

    Engine::IAnalyticsSink& Sdk() { return _sdk; }
    // The log-only line: "[Analytics]: " and the name, then "key: value" lines.
    static std::string DebugLine(std::string_view eventName, const std::optional<AnalyticsParams>& eventParams);

private:
    void SetUserId(const std::string& value);

    Engine::IAnalyticsSink& _sdk;
    Options _options;
    std::unique_ptr<SdkAnalyticsProgressionProvider> _progression;
    std::optional<std::string> _userId;
    std::optional<RunInfo> _actualRunInfo;
    CallbackList<> _userIdChanged;
    int _installationListener = 0;
};

} // namespace Frostmere::Analytics
