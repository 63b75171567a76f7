/*
 * Appends values to one growing buffer without padding or type marks, so the reader has to ask for
 * the same types in the same order. The integer writers share one byte-order loop, and floats go
 * through the integers. The finished bytes are either viewed in place or moved out.
 */
#pragma once
// Little-endian binary writer: fixed-size integers and floats, bools as one byte, strings as a
// 7-bit variable-length byte count followed by their UTF-8 bytes.
#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine {

class BinaryWriter {
public:
    void WriteByte(std::uint8_t value) { _bytes.push_back(value); }
    void WriteBool(bool value) { _bytes.push_back(value ? 1 : 0); }
    void WriteInt16(std::int16_t value) { WriteLittleEndian(static_cast<std::uint16_t>(value), 2); }
    void WriteUInt16(std::uint16_t value) { WriteLittleEndian(value, 2); }
    void WriteInt32(std::int32_t value) { WriteLittleEndian(static_cast<std::uint32_t>(value), 4); }
    void WriteUInt32(std::uint32_t value) { WriteLittleEndian(value, 4); }
    void WriteInt64(std::int64_t value) { WriteLittleEndian(static_cast<std::uint64_t>(value), 8); }
    void WriteUInt64(std::uint64_t value) { WriteLittleEndian(value, 8); }
    void WriteFloat(float value);
    void WriteDouble(double value);
    void Write7BitEncoded(std::uint32_t value);
    void WriteString(std::string_view utf8);
    void WriteBytes(const std::uint8_t* data, std::size_t size) { _bytes.insert(_bytes.end(), data, data + size); }

    const std::vector<std::uint8_t>& Bytes() const { return _bytes; }
    // Moves the buffer out without a copy, so finish writing before the call.
    std::vector<std::uint8_t> TakeBytes() { return std::move(_bytes); }

private:
    void WriteLittleEndian(std::uint64_t value, int size) {
        // Shifting makes the order independent of the host: 0x1234 in two bytes gives 34 12.
        for (int i = 0; i < size; ++i) _bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t> _bytes;
};

} // namespace Engine
