/*
 * Passes a stored clock offset through or turns it into zero, depending on a choice compiled into
 * the build. Zero offsets never warn, as ignoring them changes nothing.
 */
#include "game/shell/clocks/DebugClockOffsets.h"

#include "engine/core/Log.h"

#include <set>
#include <string>

namespace Frostmere {
namespace {

std::set<std::string, std::less<>>& Logged() {
    static std::set<std::string, std::less<>> keys;
    return keys;
}

} // namespace

bool DebugClockOffsets::HonouredInThisBuild() {
#if defined(BRINDLE_DEV_TOOLS) && BRINDLE_DEV_TOOLS
    return true;
#else
    return false;
#endif
}

TimeSpan DebugClockOffsets::Apply(std::string_view key, TimeSpan stored) { return Apply(key, stored, HonouredInThisBuild()); }

TimeSpan DebugClockOffsets::Apply(std::string_view key, TimeSpan stored, bool honoured) {
    if (honoured || stored.ticks == 0) return stored;
    // The insertion succeeds only for a key not yet in the set, which keeps repeated reads of one
    // offset from filling the log.
    if (Logged().emplace(key).second)
        Engine::Log::Warning("[DebugClockOffsets] Ignored the stored clock offset \"{}\": this build has no developer tools.",
                             key);
    return TimeSpan{0};
}

void DebugClockOffsets::ResetLog() { Logged().clear(); }

} // namespace Frostmere
