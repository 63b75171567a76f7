/*
 * A cursor over bytes it does not own: the caller keeps them alive while the reader, or a span
 * returned by ReadBytes, is in use. Values must be read in the order and with the types they were
 * written in, because the data carries no type marks.
 */
#pragma once
// Reads what BinaryWriter writes. Reading past the end or a malformed length throws
// BinaryReadError, so a cut-short file never yields a half-filled record.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace Engine {

class BinaryReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    std::uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    // The bits are read unsigned and then cast, so FF FF comes back as -1.
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadLittleEndian(2)); }
    std::uint16_t ReadUInt16() { return static_cast<std::uint16_t>(ReadLittleEndian(2)); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadLittleEndian(4)); }
    std::uint32_t ReadUInt32() { return static_cast<std::uint32_t>(ReadLittleEndian(4)); }
    std::int64_t ReadInt64() { return static_cast<std::int64_t>(ReadLittleEndian(8)); }
    std::uint64_t ReadUInt64() { return ReadLittleEndian(8); }
    float ReadFloat();
    double ReadDouble();
    std::uint32_t Read7BitEncoded();
    std::string ReadString();
    std::span<const std::uint8_t> ReadBytes(std::size_t size);

    std::size_t Position() const { return _position; }
    // The cursor stays within the size, so this cannot underflow, and a huge length compared with
    // it cannot overflow.
    std::size_t Remaining() const { return _bytes.size() - _position; }
    bool AtEnd() const { return _position == _bytes.size(); }

private:
    std::uint64_t ReadLittleEndian(int size);
    std::span<const std::uint8_t> _bytes;
    std::size_t _position = 0;
};

} // namespace Engine
