// Any text as the daily login reward's stored record, run through a day's rules at any instant:
// nothing crashes, what is read is in range, and it reads back as itself.
#include "game/liveops/daily/DailyLoginReward.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::DailyLoginReward;

namespace {

// Splits the input into eight bytes that choose the instant and the size of the reward table, and
// a remainder that is parsed as the stored record. A record that parses must be in range and
// survive ToJson and Parse unchanged; it then seeds Memory, and a DailyLoginRewardService plays
// one day on it. FixedClock stands still for the whole run, which is why a second claim can be
// required to fail.
struct Memory final : IDailyLoginRewardStorage {
    std::optional<DailyLoginRewardState> state;
    std::optional<DailyLoginRewardState> Load() override { return state; }
    void Save(const DailyLoginRewardState& s) override { state = s; }
    void Clear() override { state.reset(); }
};

struct FixedClock final : IDailyLoginRewardClock {
    DateTime now;
    bool IsAvailable() const override { return true; }
    bool IsLocalTime() const override { return true; }
    DateTime UtcNow() const override { return now; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t bits = 0;
    // Shorter input leaves bits at 0 and is parsed whole as the record.
    if (size >= sizeof bits) {
        std::memcpy(&bits, data, sizeof bits);
        data += sizeof bits;
        size -= sizeof bits;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = DailyLoginRewardLocalStorage::Parse(text);
    if (!parsed) return 0;
    if (parsed->CurrentDayIndex < 0 || parsed->CurrentDayIndex >= DailyLoginRewardService::CycleLengthDays ||
        parsed->MilestoneProgress < 0)
        std::abort();
    if (DailyLoginRewardLocalStorage::Parse(DailyLoginRewardLocalStorage::ToJson(*parsed)) != parsed) std::abort();

    DailyLoginRewardConfig config;
    // Gives 0 to 8 entries, so an empty table is tried too; bits of 20 gives 20 % 9 = 2.
    config._dailyRewards._entries.resize(static_cast<std::size_t>(bits % 9));
    config._milestones._entries = {{2, {}}, {5, {}}};
    FixedClock clock;
    // Stopping a day short of MaxTicks leaves room to add one day to the instant without overflow.
    clock.now = DateTime(
        static_cast<std::int64_t>((bits >> 8) % static_cast<std::uint64_t>(DateTime::MaxTicks - TimeSpan::TicksPerDay)),
        DateTimeKind::Utc);
    Memory memory;
    memory.state = parsed;
    DailyLoginRewardService service(config, clock, memory);
    service.Initialize();
    if (!service.MilestonesCollected() || service.MilestonesCollected()->size() != 2) std::abort();
    service.MarkPopupShown();
    if (service.GetMissedDayCount() < 0) std::abort();
    (void)service.GetCurrentDayReward();
    const bool claimed = service.ClaimDailyReward();
    if (claimed && (service.ClaimDailyReward() || !service.HasClaimedToday())) std::abort();
    // The config has two milestones, so -1 and 2 try the indices just outside them.
    for (int i = -1; i < 3; ++i) (void)service.ClaimMilestoneReward(i);
    if (service.CurrentDayIndex() < 0 || service.CurrentDayIndex() >= DailyLoginRewardService::CycleLengthDays) std::abort();
    return 0;
}
