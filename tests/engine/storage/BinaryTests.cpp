/*
 * Writes values to a byte buffer, compares it with the exact bytes expected, and reads the same
 * values back in the same order. The format holds no type marks, so the reader must ask for what
 * the writer wrote. Short and malformed buffers must throw, and the checksum is compared with its
 * published check value.
 */
#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"
#include "engine/storage/Crc32.h"

#include <gtest/gtest.h>

#include <string>

using Engine::BinaryReader;
using Engine::BinaryReadError;
using Engine::BinaryWriter;

TEST(Binary, WritesLittleEndianAndSevenBitLengths) {
    BinaryWriter w;
    w.WriteByte(0x02);
    w.WriteBool(true);
    w.WriteInt32(-2);
    w.WriteInt64(0x0102030405060708);
    w.WriteFloat(1.0f);
    w.WriteString("hé");
    w.WriteString(std::string(200, 'a'));
    // String lengths count bytes, not characters, so "hé" has length 3 in UTF-8. A length of 200
    // needs two bytes: its low seven bits, 0x48, with the continuation bit give 0xC8, and the rest
    // gives 0x01.
    const std::vector<std::uint8_t> expected_head = {0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03,
                                                     0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x03, 'h',  0xC3, 0xA9, 0xC8, 0x01};
    const auto& bytes = w.Bytes();
    ASSERT_EQ(bytes.size(), expected_head.size() + 200);
    EXPECT_TRUE(std::equal(expected_head.begin(), expected_head.end(), bytes.begin()));

    BinaryReader r(bytes);
    EXPECT_EQ(r.ReadByte(), 2);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadInt64(), 0x0102030405060708);
    EXPECT_EQ(r.ReadFloat(), 1.0f);
    EXPECT_EQ(r.ReadString(), "hé");
    EXPECT_EQ(r.ReadString(), std::string(200, 'a'));
    EXPECT_TRUE(r.AtEnd());
}

TEST(Binary, ShortOrMalformedInputThrows) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        int what; // 0 int32, 1 string
    };
    // In order: three bytes for a four-byte integer, a string promising 5 bytes with 2 present, a
    // length still continuing after the five bytes a 32-bit value can need, and a length that ends
    // on a continuation bit.
    const Case cases[] = {
        {{0x01, 0x02, 0x03}, 0},
        {{0x05, 'a', 'b'}, 1},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 1},
        {{0x80}, 1},
    };
    for (const auto& c : cases) {
        BinaryReader r(c.bytes);
        if (c.what == 0) EXPECT_THROW(r.ReadInt32(), BinaryReadError);
        else EXPECT_THROW(r.ReadString(), BinaryReadError);
    }
    BinaryReader empty(std::span<const std::uint8_t>{});
    EXPECT_THROW(empty.ReadBool(), BinaryReadError);
}

TEST(Binary, Crc32MatchesTheKnownCheckValue) {
    const std::string text = "123456789";
    EXPECT_EQ(Engine::Crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}
