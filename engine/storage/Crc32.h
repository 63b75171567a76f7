#pragma once
// CRC-32 (the zlib polynomial) for files whose format has room for a checksum.
#include <cstdint>
#include <span>

namespace Engine {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

} // namespace Engine
