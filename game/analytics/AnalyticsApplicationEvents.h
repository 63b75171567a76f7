#pragma once
// Services have no scene callbacks: this component of the game scene passes the application's
// focus changes on to the analytics services that follow them (the custom segment).
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

namespace Frostmere::Analytics {

class RunsCustomSegmentAnalyticsService;

class AnalyticsApplicationEvents final : public Engine::Component, public Engine::IInjectable {
public:
    void Inject(Engine::Container& container) override;
    void Construct(RunsCustomSegmentAnalyticsService* customSegment) { _customSegment = customSegment; }
    void OnApplicationFocus(bool hasFocus) override;

private:
    RunsCustomSegmentAnalyticsService* _customSegment = nullptr;
};

} // namespace Frostmere::Analytics
