// Any text as the stored pending chest: the reader never crashes, keeps only records with a
// chest id, and what it keeps is written and read back unchanged.
#include "game/economy/chests/PendingChest.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Frostmere::Runtime::Features::Chests;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto record = PendingChest::Parse(text);
    if (!record) return 0;
    if (record->chestId.empty() || record->chestId.size() > 128 || record->reason.size() > 128) std::abort();
    const auto again = PendingChest::Parse(PendingChest::Serialize(*record));
    if (!again || !(*again == *record)) std::abort();
    return 0;
}
