// Any text as the welcome-back gift's stored record and as its data set, run through a cycle at
// any server instant: nothing crashes, the repaired record is in range, it reads back as itself,
// and a day taken is never claimable again the same day.
#include "game/liveops/welcomeback/WelcomeBackGift.h"
#include "game/shell/clocks/IServerTimeProvider.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::WelcomeBackGift;

namespace {

// The service saves into this object during the run, so each write replaces the record that was
// loaded and a later Load would return the newest one.
struct Memory final : IWelcomeBackGiftStorage {
    std::optional<WelcomeBackGiftState> state;
    std::optional<WelcomeBackGiftState> Load() override { return state; }
    void Save(const WelcomeBackGiftState& s) override { state = s; }
    void Clear() override { state.reset(); }
};

// The clock moves only when the loop assigns now, so a claim and the check after it see the same
// instant.
struct FixedServer final : IServerTimeProvider {
    DateTime now;
    CallbackList<bool> changed;
    DateTime UtcNow() const override { return now; }
    bool IsServerTimeValid() const override { return true; }
    CallbackList<bool>& OnServerTimeValidChanged() override { return changed; }
};

} // namespace

// The first eight bytes drive the settings, clock and steps, and the rest is the text under test.
// A broken rule ends in abort, which the fuzzer reports as a crash; text that does not parse as a
// record is a normal return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t bits = 0;
    // Input shorter than eight bytes leaves bits at zero and is used whole as text.
    if (size >= sizeof bits) {
        std::memcpy(&bits, data, sizeof bits);
        data += sizeof bits;
        size -= sizeof bits;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_discarded()) (void)WelcomeBackGiftRemoteData::FromJson(document);

    const auto parsed = WelcomeBackGiftLocalStorage::Parse(text);
    if (!parsed) return 0;
    if (WelcomeBackGiftLocalStorage::Parse(WelcomeBackGiftLocalStorage::ToJson(*parsed)) != parsed) std::abort();

    WelcomeBackGiftConfig config;
    // The remainder 0 to 4 less one gives thresholds from -1 to 3, so zero and negative settings
    // are tried too.
    const nlohmann::json record = {{"IsEnabled", true}, {"InactivityThresholdDays", static_cast<int>(bits % 5) - 1}};
    config._documentSource = [&record](const std::string&) { return &record; };
    for (int d = 1; d <= 7; ++d) config._rewardTrack._rewards.emplace_back(d, std::vector<LiveOpsReward>{});
    FixedServer server;
    // Thirty days are kept free below the largest date. The loop adds at most 4 × 2 = 8 days, so
    // the clock cannot run past it.
    server.now = DateTime(
        static_cast<std::int64_t>((bits >> 8) % static_cast<std::uint64_t>(DateTime::MaxTicks - 30 * TimeSpan::TicksPerDay)),
        DateTimeKind::Utc);
    Memory memory;
    memory.state = parsed;
    WelcomeBackGiftService service(config, server, memory);
    service.Initialize();
    if (service.ClaimedDays().size() != 7 || service.CurrentDayIndex() < 0 || service.CurrentDayIndex() > 6) std::abort();
    for (int step = 0; step < 4; ++step) {
        // Bit number step decides whether an earlier date is passed at all; when it is, it lies 0,
        // 3, 6 or 9 days before now.
        const std::optional<DateTime> previous = bits & (1u << step)
                                                     ? std::optional<DateTime>(
                                                           server.now - TimeSpan::FromDays(static_cast<std::int64_t>(step) * 3))
                                                     : std::nullopt;
        (void)service.CheckAndTryTriggerCycle(previous);
        if (service.IsRewardClaimableToday()) {
            service.ClaimCurrentDayReward();
            if (service.IsRewardClaimableToday()) std::abort();
        }
        (void)service.GetCurrentDayReward();
        // Moves 0, 1 or 2 days. A move of 0 repeats the step at the same instant, 2 skips a day.
        server.now = server.now + TimeSpan::FromDays(static_cast<std::int64_t>((bits >> (step + 50)) % 3));
        if (service.CurrentDayIndex() < 0 || service.CurrentDayIndex() > 6) std::abort();
    }
    return 0;
}
