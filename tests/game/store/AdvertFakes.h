#pragma once
// The platform's adverts as tests want them: instant, and on or off at will.
#include "engine/core/ListenerList.h"
#include "engine/services/IAdvertService.h"

#include <functional>
#include <string>

// Ends every advert at once with the outcome set; "off" refuses them all.
struct InstantAdverts final : Engine::IAdvertService {
    void SetOn(bool value) {
        on = value;
        ready(on);
    }
    bool on = true, watched = true;
    int interstitials = 0;
    Engine::ListenerList<bool> ready;
    bool IsRewardedReady() const override { return on; }
    bool ShowRewarded(const std::string&, std::function<void(bool)> onEnd) override {
        if (!on) return false;
        onEnd(watched);
        return true;
    }
    bool ShowInterstitial(const std::string&, std::function<void()> onClosed) override {
        if (!on) return false;
        ++interstitials;
        onClosed();
        return true;
    }
    Engine::Connection OnRewardedReadyChanged(std::function<void(bool)> l) override { return ready.Add(std::move(l)); }
};
