/*
 * Stores the session date as round-trip text and marks it as UTC both ways.
 */
#include "game/shell/counters/LastSessionDateLocalStorage.h"

#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

bool LastSessionDateLocalStorage::TryLoad(DateTime& utcDate) {
    auto parsed = DateTime::ParseRoundTrip(LocalStorage::GetString(Key));
    // Missing or unreadable text leaves the caller's date untouched.
    if (!parsed) return false;
    utcDate = parsed->WithKind(DateTimeKind::Utc);
    return true;
}

void LastSessionDateLocalStorage::Save(DateTime utcDate) {
    // Only a local time is shifted; an unspecified one is taken as UTC already.
    const DateTime utc = utcDate.Kind() == DateTimeKind::Local ? utcDate.ToUniversalTime() : utcDate;
    LocalStorage::SetString(Key, utc.WithKind(DateTimeKind::Utc).ToRoundTrip());
}

} // namespace Frostmere
