/*
 * Settles the first launch date once at start: a stored UTC text is used as it is, an older form
 * is converted and rewritten, and otherwise the present moment is stored.
 */
#include "game/shell/counters/AppLifecycleService.h"

#include "engine/core/Log.h"
#include "game/shell/clocks/CultureDateTime.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

void AppLifecycleService::Start() {
    const std::string text = LocalStorage::GetString(Key);
    auto parsed = DateTime::ParseRoundTrip(text);
    if (!parsed) parsed = ParseCultureDateTime(text, _culture);
    // The closing Z marks the current format, so a date already migrated is not converted again.
    if (parsed && !text.empty() && text.back() == 'Z') {
        _firstLaunchDate = *parsed;
        return;
    }
    if (parsed) {
        // Older versions wrote the device's local time in its culture's form, without a zone.
        _firstLaunchDate = parsed->Kind() == DateTimeKind::Utc ? *parsed
                                                               : parsed->WithKind(DateTimeKind::Local).ToUniversalTime();
        LocalStorage::SetString(Key, _firstLaunchDate.ToRoundTrip());
        Engine::Log::Info("[UserProfile] Migrated legacy date to UTC.");
        return;
    }
    // Reached when nothing is stored or the text fits neither format.
    _firstLaunchDate = DeviceClock::UtcNow();
    LocalStorage::SetString(Key, _firstLaunchDate.ToRoundTrip());
}

// Follows the device clock, so it can be negative if that clock is set back.
TimeSpan AppLifecycleService::TimeSinceFirstLaunch() const { return DeviceClock::UtcNow() - _firstLaunchDate; }

} // namespace Frostmere
