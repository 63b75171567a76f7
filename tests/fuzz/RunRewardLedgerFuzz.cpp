// Any text as the run reward a tally left waiting: the reader never crashes, keeps only amounts
// in range, and what it keeps is written and read back unchanged.
#include "game/ui/tally/RunRewardLedger.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Frostmere::Runtime::UI::GameOver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto reward = RunRewardLedger::Parse(text);
    if (!reward) return 0;
    if (reward->Coins < 0 || reward->Gems < 0 || reward->CoinsCurrencyId.size() > 64) std::abort();
    const auto again = RunRewardLedger::Parse(RunRewardLedger::ToJson(*reward));
    if (!again || !(*again == *reward)) std::abort();
    return 0;
}
