/*
 * Encodes what is not a plain integer: floats by their bit pattern, which preserves -0.0 and NaN,
 * and strings behind a variable-length count.
 */
#include "engine/storage/BinaryWriter.h"

#include <bit>

namespace Engine {

void BinaryWriter::WriteFloat(float value) { WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

void BinaryWriter::WriteDouble(double value) { WriteUInt64(std::bit_cast<std::uint64_t>(value)); }

void BinaryWriter::Write7BitEncoded(std::uint32_t value) {
    while (value >= 0x80) {
        // The cast keeps seven value bits and the continuation flag: 300 becomes AC 02.
        _bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    _bytes.push_back(static_cast<std::uint8_t>(value));
}

void BinaryWriter::WriteString(std::string_view utf8) {
    Write7BitEncoded(static_cast<std::uint32_t>(utf8.size()));
    WriteBytes(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
}

} // namespace Engine
