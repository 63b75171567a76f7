// Reads a record whose field layout is itself taken from the input: any byte string must either
// read or throw BinaryReadError, never crash or over-read.
#include "engine/storage/BinaryReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Engine::BinaryReader layout({data, 1});
    const std::uint8_t shape = layout.ReadByte();
    Engine::BinaryReader reader({data + 1, size - 1});
    try {
        for (int field = 0; field < 64 && !reader.AtEnd(); ++field) {
            switch ((shape + field) % 8) {
            case 0: (void)reader.ReadByte(); break;
            case 1: (void)reader.ReadBool(); break;
            case 2: (void)reader.ReadInt32(); break;
            case 3: (void)reader.ReadInt64(); break;
            case 4: (void)reader.ReadFloat(); break;
            case 5: (void)reader.ReadString(); break;
            case 6: (void)reader.Read7BitEncoded(); break;
            default: (void)reader.ReadUInt16(); break;
            }
        }
    } catch (const Engine::BinaryReadError&) {
    }
    return 0;
}
