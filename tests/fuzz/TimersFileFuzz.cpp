// Any input either decodes or is refused; what decodes encodes to a file that decodes to the same
// timers (lengths may have been written in a longer form than ours). The input
// is tried as it is and with a matching checksum appended, so the fuzzer reaches the fields too.
#include "engine/storage/Crc32.h"
#include "game/shell/timers/TimersFile.h"

#include <cstdlib>
#include <vector>

namespace {

void Check(std::span<const std::uint8_t> bytes) {
    auto timers = Frostmere::TimersFile::Decode(bytes);
    if (!timers) return;
    const auto encoded = Frostmere::TimersFile::Encode(*timers);
    auto again = Frostmere::TimersFile::Decode(encoded);
    if (!again || Frostmere::TimersFile::Encode(*again) != encoded) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check({data, size});
    std::vector<std::uint8_t> sealed(data, data + size);
    const std::uint32_t crc = Engine::Crc32(sealed);
    for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    Check(sealed);
    return 0;
}
