/*
 * Computes a CRC-32 byte by byte with a 256-entry table built at compile time.
 */
#include "engine/storage/Crc32.h"

#include <array>

namespace Engine {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto Table = MakeTable();

} // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    // Inverting on entry and on exit lets an earlier result be passed in to continue over the next
    // block.
    crc = ~crc;
    for (std::uint8_t b : bytes) crc = Table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace Engine
