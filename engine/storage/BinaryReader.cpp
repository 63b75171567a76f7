/*
 * Decodes a span of bytes from front to back through one cursor. ReadByte, ReadLittleEndian and
 * ReadBytes compare a request with what remains and throw before the cursor moves; the other reads
 * are built on these three.
 */
#include "engine/storage/BinaryReader.h"

#include <bit>

namespace Engine {

std::uint8_t BinaryReader::ReadByte() {
    if (_position >= _bytes.size()) throw BinaryReadError("read past the end of the data");
    return _bytes[_position++];
}

std::uint64_t BinaryReader::ReadLittleEndian(int size) {
    if (Remaining() < static_cast<std::size_t>(size)) throw BinaryReadError("read past the end of the data");
    std::uint64_t value = 0;
    // The lowest byte comes first, whatever the host's own order: 34 12 gives 0x1234.
    for (int i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(_bytes[_position + i]) << (8 * i);
    _position += static_cast<std::size_t>(size);
    return value;
}

float BinaryReader::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

double BinaryReader::ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }

std::uint32_t BinaryReader::Read7BitEncoded() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const std::uint8_t byte = ReadByte();
        // The fifth byte supplies bits 28 to 31, so only its low four bits fit; a larger value or
        // a further continuation flag is refused.
        if (shift == 28 && byte > 0x0F) throw BinaryReadError("7-bit encoded number is too large");
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    throw BinaryReadError("7-bit encoded number is too large");
}

std::string BinaryReader::ReadString() {
    const std::uint32_t size = Read7BitEncoded();
    auto bytes = ReadBytes(size);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::span<const std::uint8_t> BinaryReader::ReadBytes(std::size_t size) {
    if (Remaining() < size) throw BinaryReadError("read past the end of the data");
    auto bytes = _bytes.subspan(_position, size);
    _position += size;
    return bytes;
}

} // namespace Engine
