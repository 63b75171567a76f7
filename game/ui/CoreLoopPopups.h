#pragma once
// The plain popups of the core loop: their content is what the scene puts under them.
#include "game/ui/PopupBase.h"

namespace Frostmere::UI {

// Asks the player to let the game tell when a chest is ready; the chest stage fills it.
class EnableNotificationsPopup final : public PopupBaseOf<EnableNotificationsPopup> {
public:
    static constexpr const char* Id = "EnableNotifications";
    const char* TypeName() const override { return "EnableNotificationsPopup"; }
};

class TripleCoinOfferPopup final : public PopupBaseOf<TripleCoinOfferPopup> {
public:
    const char* TypeName() const override { return "TripleCoinOfferPopup"; }
};

// A plain popup that features fill with their own content.
class SimplePopup final : public PopupBaseOf<SimplePopup> {
public:
    const char* TypeName() const override { return "SimplePopup"; }
};

} // namespace Frostmere::UI
