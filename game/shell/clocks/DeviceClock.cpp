/*
 * Gives the device's UTC time, from the system clock or from a replacement source held in a
 * function-local static that all callers share.
 */
#include "game/shell/clocks/DeviceClock.h"

#include "game/shell/clocks/TrustedTime.h"

#include <chrono>

namespace Frostmere {
namespace {

std::function<DateTime()>& Source() {
    static std::function<DateTime()> source;
    return source;
}

} // namespace

DateTime DeviceClock::UtcNow() {
    if (Source()) return Source()().WithKind(DateTimeKind::Utc);
    return SystemUtcNow();
}

DateTime DeviceClock::SystemUtcNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The cast to nanoseconds comes first because system_clock's own unit varies by platform; a
    // tick is 100 of them.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return DateTime(DateTime::UnixEpochTicks + ticks, DateTimeKind::Utc);
}

void DeviceClock::SetSource(std::function<DateTime()> utcNow) {
    Source() = std::move(utcNow);
    // Without this, marks from the former source would hold back a new one that runs earlier.
    TrustedTime::Reset(true);
}

bool DeviceClock::HasSource() { return static_cast<bool>(Source()); }
std::function<DateTime()> DeviceClock::CurrentSource() { return Source(); }

} // namespace Frostmere
