/*
 * Runs one advert at a time through the overlay: _playing is set before Play and cleared in its
 * callback, with Announce after each change so that listeners hear when readiness flips.
 */
#include "engine/services/OverlayAdvertService.h"

namespace Engine {

void OverlayAdvertService::Announce() {
    const bool ready = IsRewardedReady();
    if (ready == _lastReady) return;
    _lastReady = ready;
    _readyChanged(ready);
}

void OverlayAdvertService::SetOverlay(IAdvertOverlay* overlay) {
    _overlay = overlay;
    Announce();
}

void OverlayAdvertService::SetEnabled(bool enabled) {
    _enabled = enabled;
    Announce();
}

bool OverlayAdvertService::ShowRewarded(const std::string& location, std::function<void(bool)> onEnd) {
    if (!IsRewardedReady()) return false;
    // Set before Play, so that an overlay ending the advert at once still leaves the flag cleared.
    _playing = true;
    Announce();
    _overlay->Play(AdvertKind::Rewarded, location, RewardedSeconds, [this, onEnd = std::move(onEnd)](bool completed) {
        // Cleared before onEnd runs, so that the callback may itself show another advert.
        _playing = false;
        Announce();
        if (onEnd) onEnd(completed);
    });
    return true;
}

bool OverlayAdvertService::ShowInterstitial(const std::string& location, std::function<void()> onClosed) {
    if (!_enabled || !_overlay || _playing) return false;
    _playing = true;
    Announce();
    _overlay->Play(AdvertKind::Interstitial, location, InterstitialSeconds, [this, onClosed = std::move(onClosed)](bool) {
        _playing = false;
        Announce();
        if (onClosed) onClosed();
    });
    return true;
}

} // namespace Engine
