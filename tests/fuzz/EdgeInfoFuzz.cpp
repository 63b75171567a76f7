// Stored edge data lives in the cache folder, where anything may end up: whatever the bytes, the
// reader answers yes or no without crashing, and a yes holds only known flags and finite angles.
#include "engine/physics/detail/EdgeInfoCache.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The key the file would have to carry: its own bytes 8..15, so well-formed headers get deep.
    std::uint64_t key = 0;
    if (size >= 16) std::memcpy(&key, data + 8, sizeof key);
    btTriangleInfoMap map;
    std::string why;
    const auto bytes = std::as_bytes(std::span(data, size));
    if (!Engine::PhysicsDetail::DecodeEdgeInfo(bytes, key, map, why)) {
        if (map.size() != 0) std::abort();
        return 0;
    }
    for (int i = 0; i < map.size(); ++i) {
        const btTriangleInfo& info = *map.getAtIndex(i);
        if (!std::isfinite(info.m_edgeV0V1Angle) || !std::isfinite(info.m_edgeV1V2Angle) || !std::isfinite(info.m_edgeV2V0Angle))
            std::abort();
    }
    // What was read writes back to the same bytes.
    if (Engine::PhysicsDetail::EncodeEdgeInfo(map, key) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    return 0;
}
