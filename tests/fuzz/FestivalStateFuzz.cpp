// Any text as the event pass's and the festival gate's stored records, run through their rules:
// nothing crashes, what is read is in range, and it reads back as itself.
#include "game/liveops/festival/FarmFestV2.h"
#include "game/shell/clocks/DailyResetClock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::LiveOps;
using namespace Frostmere::Runtime::Features::LiveOps::EventPass;
using namespace Frostmere::Runtime::Features::LiveOps::EventPass::Core;
using namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2;
using namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2::Core;

namespace {

// Offers the same text to two parsers, the event pass's and the festival gate's, and a refusal by
// one does not stop the other. A record that parses is checked for range and for an unchanged
// round trip, then placed in PassMemory or GateMemory, from which the matching service loads it.
// The leading eight bytes supply the milestones, points, instant and run count, so one input
// replays the same way. Both memories keep a single record, and PassMemory ignores the instance id
// it is given.
struct PassMemory final : IEventPassStorage {
    std::optional<EventPassState> state;
    std::optional<EventPassState> Load(const std::string&) override { return state; }
    void Save(const std::string&, const EventPassState& s) override { state = s; }
    void Clear(const std::string&) override { state.reset(); }
    // No credit is ever reported and SetPremiumCredit drops what it is told, so premium claims
    // here cannot rest on a stored credit.
    bool HasPremiumCredit(const std::string&) override { return false; }
    void SetPremiumCredit(const std::string&, bool) override {}
};

struct GateMemory final : IFarmFestV2Storage {
    std::optional<FarmFestV2State> state;
    std::optional<FarmFestV2State> Load() override { return state; }
    void Save(const FarmFestV2State& s) override { state = s; }
    void Clear() override { state.reset(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t bits = 0;
    if (size >= sizeof bits) {
        std::memcpy(&bits, data, sizeof bits);
        data += sizeof bits;
        size -= sizeof bits;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto pass = EventPassLocalStorage::Parse(text)) {
        if (pass->Points < 0 || pass->EventCycleNumber < 0 || !DateTime::IsValidTicks(pass->EventEndTimestamp)) std::abort();
        for (int t : pass->ClaimedFreeTierIndices)
            if (t < 0 || t >= EventPassLocalStorage::MaxTiers) std::abort();
        if (EventPassLocalStorage::Parse(EventPassLocalStorage::ToJson(*pass)) != pass) std::abort();
        EventPassRemoteData remote;
        // Makes 0 to 5 milestones at 0, 50, 100 and so on. The cast to int comes before the
        // remainder, so the last field ranges from -2 to 2.
        for (int i = 0; i < static_cast<int>(bits % 6); ++i)
            remote.Milestones.push_back({50 * i, {}, {}, static_cast<int>(bits >> (8 + i)) % 3});
        EventPassConfig config;
        config._instanceId = "fuzz";
        // The config holds a pointer to remote, which is declared first and so outlives the
        // service.
        config._remoteSource = [&remote] { return &remote; };
        PassMemory memory;
        memory.state = pass;
        EventPassService service(config, memory);
        service.Initialize();
        service.AddPoints(static_cast<std::int32_t>((bits >> 16) % 400));
        // At most five milestones exist, so -1, 5 and 6 are outside every table, and smaller
        // indices are too when the table is short.
        for (int i = -1; i < 7; ++i) {
            (void)service.TryClaimFree(i);
            (void)service.AddPremiumRv(i);
            (void)service.TryClaimPremium(i, false);
            (void)service.CalculateProgressFraction(service.Points());
        }
        // With no milestones the size is 0, so the index must then be negative.
        if (service.CurrentTierIndex() >= static_cast<int>(remote.Milestones.size())) std::abort();
    }

    if (const auto gate = FarmFestV2LocalStorage::Parse(text)) {
        if (gate->RunBaseline < 0 || gate->SkipCredit < 0 || gate->OpenUntilTicks > gate->WeekEndTicks) std::abort();
        if (FarmFestV2LocalStorage::Parse(FarmFestV2LocalStorage::ToJson(*gate)) != gate) std::abort();
        FarmFestV2Settings settings;
        GateMemory memory;
        memory.state = gate;
        DailyResetClock clock;
        FarmFestV2Service service(settings, memory, clock);
        // Keeping eight days below MaxTicks leaves room for a week and a day to be added without
        // overflow.
        const DateTime now(
            static_cast<std::int64_t>((bits >> 4) % static_cast<std::uint64_t>(DateTime::MaxTicks - 8 * TimeSpan::TicksPerDay)),
            DateTimeKind::Local);
        const int runs = static_cast<int>(bits % 1000);
        (void)service.Evaluate(now, 5, runs, runs);
        (void)service.TryApplySkip(now, 5, runs, runs);
        // Both calls run whatever Evaluate and TryApplySkip answered, so the week is also
        // completed from states where the gate may not be open.
        service.CompleteWeek();
        service.AcknowledgeWeekOver(runs);
        if (service.GateProgress() < 0 || service.SkipsRemainingToday() < 0) std::abort();
    }
    return 0;
}
