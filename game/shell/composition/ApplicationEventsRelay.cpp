/*
 * Resolves the server-time and playtime services at injection, keeps bare pointers to them and
 * hands on focus changes, server time first. Either pointer may be null, and its call is then
 * skipped.
 */
#include "game/shell/composition/ApplicationEventsRelay.h"

#include "engine/di/Container.h"
#include "game/shell/clocks/ServerTimeProvider.h"
#include "game/shell/counters/PlaytimeService.h"
#include "game/shell/storage/PrefsInt.h"

namespace Frostmere {

void ApplicationEventsRelay::Inject(Engine::Container& container) {
    Construct(&container.Resolve<ServerTimeProvider>(), &container.Resolve<PlaytimeService>());
}

void ApplicationEventsRelay::Construct(ServerTimeProvider* serverTime, PlaytimeService* playtime) {
    _serverTime = serverTime;
    _playtime = playtime;
}

void ApplicationEventsRelay::OnApplicationFocus(bool hasFocus) {
    if (_serverTime) _serverTime->OnApplicationFocus(hasFocus);
    if (_playtime) _playtime->OnApplicationFocus(hasFocus);
}

void ApplicationEventsRelay::OnApplicationQuit() {
    if (_playtime) _playtime->OnApplicationQuit();
    // Last, so that whatever the playtime service does on quit still happens inside the sessions.
    PrefsInt::EndAllSessions();
}

} // namespace Frostmere
