#pragma once
// What the chest screens need of the adverts and the notifications, in one place so the store's
// and the notifications' real services plug in here. The stand-ins offer no video and no
// interstitial.
#include "game/analytics/LocalNotificationStatus.h"

#include <functional>
#include <string>

namespace Frostmere::Runtime::Features::Chests::UI {

class IChestAdverts {
public:
    virtual ~IChestAdverts() = default;
    virtual bool HasRewardedVideo() const = 0;
    // Whether it started; onResult(watched to the end) when it ends.
    virtual bool ShowRewardedVideo(const std::string& location, std::function<void(bool)> onResult) = 0;
    // The interstitial of a placement, when one is eligible now; nothing otherwise.
    virtual void ShowInterstitial(const std::string& placement) = 0;
    // "rvOffer" for a rewarded video put on offer.
    virtual void RewardedOffer(const std::string& location, const std::string& type, const std::string& variant,
                               const std::string& limited) = 0;
};

class IChestNotifications {
public:
    virtual ~IChestNotifications() = default;
    virtual bool Enabled() const = 0;
    // onResult(granted) once the player has answered.
    virtual void RequestPermissions(std::function<void(bool)> onResult) = 0;
    virtual void Track(Analytics::LocalNotificationStatus status) = 0;
};

} // namespace Frostmere::Runtime::Features::Chests::UI
