// Any text as the chain offer's, the piggy bank's or Black Friday's stored record, or as Black
// Friday's remote record, run through their rules at any instant: nothing crashes, what is read
// stays in range, and a saved record reads back as itself.
#include "game/liveops/blackfriday/BlackFriday.h"
#include "game/liveops/chain/ChainOffer.h"
#include "game/liveops/piggy/PiggyBank.h"
#include "game/shell/clocks/ITimeProvider.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;

namespace {

// Byte 0 modulo 3 picks a feature, bytes 1 to 8 give the instant and the rest is the record text.
// Chain, Piggy and BlackFridayRecords each parse the text, require it to survive writing and
// reading back, then place the record in a Memory and run the feature's service over it, checking
// limits along the way. Memory stands in for the real storage with one optional record, empty
// until set, so nothing carries over from one input to the next.
template <typename State, typename Interface>
struct Memory final : Interface {
    std::optional<State> state;
    std::optional<State> Load() override { return state; }
    void Save(const State& s) override { state = s; }
    void Clear() override { state.reset(); }
};

// The instant is set before the service is built and does not move, so all time questions in one
// run get the same answer.
struct FixedClock final : ITimeProvider {
    DateTime now;
    DateTime UtcNow() const override { return now; }
};

void Chain(const std::string& text) {
    using ChainOffer::ChainOfferLocalStorage;
    ChainOffer::ChainOfferWindowStartStore::Parse(text);
    const auto parsed = ChainOfferLocalStorage::Parse(text);
    if (!parsed) return;
    if (parsed->CurrentStepIndex < 0) std::abort();
    if (ChainOfferLocalStorage::Parse(ChainOfferLocalStorage::ToJson(*parsed)) != parsed) std::abort();
    Memory<ChainOffer::ChainOfferState, ChainOffer::IChainOfferStorage> storage;
    storage.state = parsed;
    ChainOffer::ChainOfferService service(5, storage);
    service.Initialize();
    // Parsing only rules out negative indexes, so a stored index of 900 has to be brought down to
    // 5 or less by the time Initialize returns.
    if (service.CurrentStepIndex() > 5) std::abort();
    // Advancing from 5 itself must not push the index past the limit.
    service.AdvanceStep(service.CurrentStepIndex());
    if (service.CurrentStepIndex() > 5) std::abort();
}

void Piggy(const std::string& text, DateTime now) {
    using Piggybank::PiggyBankLocalStorage;
    const auto parsed = PiggyBankLocalStorage::Parse(text);
    if (!parsed) return;
    if (PiggyBankLocalStorage::Parse(PiggyBankLocalStorage::ToJson(*parsed)) != parsed) std::abort();
    Memory<Piggybank::PiggyBankState, Piggybank::IPiggyBankStorage> storage;
    storage.state = parsed;
    FixedClock clock;
    clock.now = now;
    // The second level holds zeros and 1e30, which is far beyond a 64-bit integer, so a stored
    // record that points at it runs the rules on extreme numbers.
    Piggybank::PiggyBankService service({Piggybank::PiggyBankLevelData{nullptr, 100, 75, 3600, "", "chest"},
                                         Piggybank::PiggyBankLevelData{nullptr, 0, 0, 1e30f, "", "star"}},
                                        clock, storage);
    service.Initialize();
    auto check = [&service] {
        if (service.CurrentLevelIndex() < 0 || service.CurrentLevelIndex() >= 2) std::abort();
        // The max keeps the upper limit at zero should a level have a negative maximum.
        if (service.TicketsFilled() < 0 || service.TicketsFilled() > std::max(0, service.CurrentLevel().MaxTicketAmount))
            std::abort();
        // NaN fails every ordered comparison, so a range check written like the ones above would
        // let it through; 0 / 0 on an empty level is one way to get it.
        if (std::isnan(service.FillPercent()) || service.TimeRemainingSeconds() < 0) std::abort();
    };
    check();
    // With even one ticket already held, a plain 32-bit sum would overflow here; the count must
    // still end within the level's maximum.
    service.AddTickets(std::numeric_limits<std::int32_t>::max());
    check();
    service.TryPurchase();
    check();
    service.CheckExpiry();
    check();
}

void BlackFridayRecords(const std::string& text, DateTime now) {
    using BlackFriday::BlackFridayLocalStorage;
    if (const auto remote = BlackFriday::BlackFridayRemoteData::FromJson(text)) {
        const auto window = BlackFriday::BlackFridayScheduleEvaluator::Evaluate(remote, now);
        // The start belongs to the window and the end does not: a window from 100 to 200 may be
        // active at 100 and 199, but not at 200.
        if (window.IsActive && (window.Start > now || window.End <= now)) std::abort();
    }
    const auto parsed = BlackFridayLocalStorage::Parse(text);
    if (!parsed) return;
    if (BlackFridayLocalStorage::Parse(BlackFridayLocalStorage::ToJson(*parsed)) != parsed) std::abort();
    Memory<BlackFriday::BlackFridayState, BlackFriday::IBlackFridayStorage> storage;
    storage.state = parsed;
    BlackFriday::BlackFridayService service(storage, 3, 3);
    service.Initialize();
    // The stored list may have any length the parser accepts; after Initialize it must have
    // exactly three counts, matching the service's setup.
    if (service.State().PurchaseCounts.size() != 3 || service.RemainingPurchases() < 0 || service.RemainingPurchases() > 3)
        std::abort();
    const int before = service.TotalPurchases();
    // The buy-all is tried only when the single purchase is refused. With three purchases already
    // recorded both must refuse; with two, either may succeed.
    const bool taken = service.TryRecordPurchase(1) || service.TryRecordBuyAll();
    if (taken && before >= 3) std::abort(); // never past the cap
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, data + 1, sizeof bits);
    // The modulo keeps the tick count between 0 and MaxTicks, whatever the eight bytes hold.
    const DateTime now(static_cast<std::int64_t>(bits % static_cast<std::uint64_t>(DateTime::MaxTicks + 1)), DateTimeKind::Utc);
    const std::string text(reinterpret_cast<const char*>(data + 9), size - 9);
    switch (data[0] % 3) {
    case 0: Chain(text); break;
    case 1: Piggy(text, now); break;
    default: BlackFridayRecords(text, now); break;
    }
    return 0;
}
