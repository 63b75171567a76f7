#pragma once
// What the process holds in memory right now, for the developer tools' counters. Zero where the
// platform does not say.
#include <cstdint>

namespace Engine {

struct ProcessMemory {
    std::int64_t residentBytes = 0;  // pages in RAM
    std::int64_t heapInUseBytes = 0; // allocated and not freed
    std::int64_t heapReservedBytes = 0; // taken from the system by the allocator

    static ProcessMemory Read();
};

} // namespace Engine
