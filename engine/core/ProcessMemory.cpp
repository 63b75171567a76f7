/*
 * Samples the process's resident size from /proc and its heap figures from glibc's allocator.
 */
#include "engine/core/ProcessMemory.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace Engine {

ProcessMemory ProcessMemory::Read() {
    ProcessMemory memory;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long long size = 0, resident = 0;
        // The second field counts pages, so 2500 pages of 4096 bytes give 10240000.
        if (std::fscanf(statm, "%lld %lld", &size, &resident) == 2)
            memory.residentBytes = resident * static_cast<long long>(sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    // Blocks mapped on their own (hblkhd) lie outside the arena, so both sums add them.
    memory.heapInUseBytes = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
    memory.heapReservedBytes = static_cast<std::int64_t>(info.arena + info.hblkhd);
#endif
    return memory;
}

} // namespace Engine
