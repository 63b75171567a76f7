// Any text as the winter gift calendar's stored record and as its data set, run through a season
// of day advances, claims, purchases and the close: nothing crashes, states stay in range, the
// record reads back as itself, and a closed season stays closed.
#include "game/liveops/winter/WinterGiftTrail.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::WinterGiftTrail;

namespace {

struct Memory final : IWinterGiftTrailStorage {
    std::optional<WinterGiftTrailState> state;
    std::optional<WinterGiftTrailState> Load() override { return state; }
    void Save(const WinterGiftTrailState& s) override { state = s; }
    void Clear() override { state.reset(); }
};

// Accepts up to 24 days, not exactly 24, because a stored record may be shorter before the service
// has initialised it. The casts catch enum values outside the known 0 to 3 and 0 to 2.
bool InRange(const WinterGiftTrailState& s) {
    for (auto d : s.Days)
        if (static_cast<int>(d) < 0 || static_cast<int>(d) > 3) return false;
    return s.Days.size() <= 24 && s.LastDayIndex >= 0 && s.LastAutoOpenedDay >= 0 && static_cast<int>(s.CloseReason) >= 0 &&
           static_cast<int>(s.CloseReason) <= 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t bits = 0;
    if (size >= sizeof bits) {
        std::memcpy(&bits, data, sizeof bits);
        data += sizeof bits;
        size -= sizeof bits;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The same text as a remote record: refused or runnable, never half-read.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_discarded()) {
        std::string problem;
        // The reader has two legal outcomes: a record with 24 non-empty day rewards, a price of at
        // least 1 and no negative extra days, or no record and a problem text that says why.
        if (const auto remote = WinterGiftTrailRemoteData::FromJson(document, problem)) {
            if (remote->DayRewards.size() != 24 || remote->MissedDayPrice < 1 || remote->ExtraDays < 0) std::abort();
            for (int day = 1; day <= 24; ++day)
                if (remote->GetDayReward(day).Rewards.empty()) std::abort();
        } else if (problem.empty()) {
            std::abort();
        }
    }

    const auto parsed = WinterGiftTrailLocalStorage::Parse(text);
    if (!parsed) return 0;
    if (!InRange(*parsed)) std::abort();
    // Compares the optionals, so a written record that fails to parse counts as a mismatch as
    // well.
    if (WinterGiftTrailLocalStorage::Parse(WinterGiftTrailLocalStorage::ToJson(*parsed)) != parsed) std::abort();

    Memory memory;
    memory.state = parsed;
    WinterGiftTrailService service(memory);
    // The lowest bit picks between the record's own start date and a fixed one, so the stored
    // record meets both a matching season and, usually, a different one.
    service.Initialize(bits & 1 ? parsed->StartDate : std::string("2026-12-01"));
    // Whatever length the stored list had, initialising must leave exactly 24 days.
    if (!service.IsInitialized() || service.State()->Days.size() != 24) std::abort();
    const bool closedBefore = service.IsClosed();
    (void)service.EffectiveZoneOffset(TimeSpan{static_cast<std::int64_t>(bits >> 40) * TimeSpan::TicksPerMinute});
    for (int step = 0; step < 6; ++step) {
        // Gives days from -4 to 35, before the first day and well past the 24th. Each step reads
        // other bits, so the day may also jump backwards.
        const int today = static_cast<int>((bits >> (step * 5)) % 40) - 4;
        service.AdvanceTo(today);
        // Gives 0 to 25, one beyond each end of the valid days 1 to 24. Claim and OpenMissed both
        // get the same day, whatever state it is in.
        const int day = static_cast<int>((bits >> (step * 3 + 7)) % 26);
        service.Claim(day);
        service.OpenMissed(day);
        // A day may count as opened or as missed but not as both, so the two counts together
        // cannot exceed 24.
        if (service.OpenedCount() + service.MissedCount() > 24) std::abort();
    }
    if (bits & 2) (void)service.OpenAllMissed();
    // Either ending, the day 25 claim or the expiry, has to leave the season closed, even if no
    // gift was opened before it.
    if (bits & 4) (void)service.ClaimDay25();
    else (void)service.Expire();
    if (!service.IsClosed() || (closedBefore && !service.IsClosed())) std::abort();
    // Checks the record last saved through the storage, not the service's own copy, so a bad value
    // written on the way out is caught.
    if (!InRange(*memory.state)) std::abort();
    return 0;
}
