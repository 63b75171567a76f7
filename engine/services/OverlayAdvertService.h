#pragma once
// The desktop build's adverts: there is no advert network, so an advert is a full-screen card the
// game draws over everything, with a countdown and a close button once it has run out. A
// rewarded video counts as watched only when its countdown ends; closing it early skips it.
// Switched off (the player's setting), nothing is ready and nothing shows.
#include "engine/core/ListenerList.h"
#include "engine/services/IAdvertService.h"

namespace Engine {

enum class AdvertKind { Rewarded, Interstitial };

// Draws the card; calls onEnd(completed) once: true when the countdown ran out before the close.
class IAdvertOverlay {
public:
    virtual ~IAdvertOverlay() = default;
    virtual void Play(AdvertKind kind, const std::string& location, float seconds, std::function<void(bool completed)> onEnd) = 0;
};

class OverlayAdvertService final : public IAdvertService {
public:
    static constexpr float RewardedSeconds = 5.0f;
    static constexpr float InterstitialSeconds = 3.0f;

    void SetOverlay(IAdvertOverlay* overlay);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return _enabled; }
    bool IsPlaying() const { return _playing; }

    bool IsRewardedReady() const override { return _enabled && _overlay && !_playing; }
    bool ShowRewarded(const std::string& location, std::function<void(bool)> onEnd) override;
    bool ShowInterstitial(const std::string& location, std::function<void()> onClosed) override;
    Connection OnRewardedReadyChanged(std::function<void(bool)> listener) override {
        return _readyChanged.Add(std::move(listener));
    }

private:
    void Announce();
    IAdvertOverlay* _overlay = nullptr;
    bool _enabled = true;
    bool _playing = false;
    bool _lastReady = false;
    ListenerList<bool> _readyChanged;
};

} // namespace Engine
