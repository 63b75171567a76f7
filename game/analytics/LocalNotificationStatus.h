#pragma once
#include <cstdint>

namespace Frostmere::Analytics {

// Steps of the notification permission flow, sent as their numbers.
enum class LocalNotificationStatus : std::int32_t {
    InGamePopupShown = 0,
    InGamePopupDenied = 1,
    InGamePopupAllowed = 2,
    SystemPopupDenied = 3,
    SystemPopupAllowed = 4,
    AndroidAutoGranted = 5,
    AndroidAlreadyGranted = 6,
    AndroidPermanentlyDenied = 7,
};

} // namespace Frostmere::Analytics
