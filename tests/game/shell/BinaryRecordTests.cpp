/*
 * Checks that small records survive being written to disk and read back, down to single bytes.
 * Binary::Save frames a record's bytes and leaves the earlier save as a previous copy; Load takes
 * the current file, falls back to that copy, and throws when neither can be read. SampleRecord
 * gives a record whose bytes are known in advance, so the file tests can cut, flip or replace them
 * and predict the result. The guid tests cover another stored type: its parts, its text forms and
 * the rules for reading it from JSON.
 */
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/SerializableGuid.h"

#include "engine/core/Log.h"
#include "engine/storage/BinaryWriter.h"
#include "engine/storage/RecordFile.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

using Frostmere::Binary;
using Frostmere::SerializableGuid;

namespace {

// A two-version record: version 2 added the name.
struct SampleRecord : Frostmere::IBinarySerializable {
    std::int32_t count = 0;
    bool done = false;
    float ratio = 0;
    std::int64_t stamp = 0;
    std::string name = "unnamed";
    // Decides which fields are written and read. A record loaded from version 1 keeps 1 here, so
    // saving it again leaves the name out.
    std::uint8_t version = 2;

    // Order and widths have to match Deserialize, since nothing in the stream names a field. The
    // fixed part is 1 + 4 + 1 + 4 + 8 = 18 bytes; the name follows from version 2 on.
    void Serialize(Engine::BinaryWriter& w) const override {
        w.WriteByte(version);
        w.WriteInt32(count);
        w.WriteBool(done);
        w.WriteFloat(ratio);
        w.WriteInt64(stamp);
        if (version >= 2) w.WriteString(name);
    }
    void Deserialize(Engine::BinaryReader& r) override {
        // The version comes first because it tells whether a name follows; for version 1 the name
        // keeps its default, "unnamed".
        version = r.ReadByte();
        count = r.ReadInt32();
        done = r.ReadBool();
        ratio = r.ReadFloat();
        stamp = r.ReadInt64();
        if (version >= 2) name = r.ReadString();
    }
};

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of the statement, so the bytes are on disk for the next
    // read. Binary mode keeps newline bytes from being translated on platforms that do so.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Version 2, count 258, done, ratio -0.5, stamp 2^40 + 1, name "Été".
const std::vector<std::uint8_t> SampleBytes = {0x02, 0x02, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xBF, 0x01, 0x00,
                                               0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x05, 0xC3, 0x89, 0x74, 0xC3, 0xA9};

} // namespace

TEST(BinaryRecord, FileHoldsTheRecordBytesFramedByAChecksum) {
    ShellTest::TempStorage storage;
    EXPECT_FALSE(Binary::Load<SampleRecord>("daily"));
    EXPECT_FALSE(std::filesystem::exists(Binary::DefaultPath()));

    SampleRecord record;
    record.count = 258;
    record.done = true;
    record.ratio = -0.5f;
    record.stamp = (1LL << 40) + 1;
    record.name = "Été";
    Binary::Save(record, "daily");
    EXPECT_TRUE(Binary::IsSaveExists("daily"));
    const auto file = FileBytes(Binary::DefaultPath() / "daily.bin");
    EXPECT_EQ(file, Binary::Frame(SampleBytes));
    // Four bytes go before the record and four after it, so 24 bytes become 32.
    ASSERT_EQ(file.size(), SampleBytes.size() + 8);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 4, file.end() - 4), SampleBytes);

    auto loaded = Binary::Load<SampleRecord>("daily");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->count, 258);
    EXPECT_EQ(loaded->name, "Été");
    EXPECT_EQ(loaded->stamp, (1LL << 40) + 1);
}

// A file from before the checksum still reads as it stands, and gets one at its next save.
TEST(BinaryRecord, FileWithoutChecksumReadsAndIsFramedAtItsNextSave) {
    ShellTest::TempStorage storage;
    Engine::LogCapture log;
    auto v1 = SampleBytes;
    v1[0] = 0x01;
    // 18 bytes are the whole fixed part, so this is a complete version 1 record without a name,
    // not a damaged one.
    v1.resize(18);
    WriteFileBytes(Binary::PathOf("weekly_tasks"), v1);
    auto loaded = Binary::Load<SampleRecord>("weekly_tasks");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->count, 258);
    EXPECT_EQ(loaded->name, "unnamed");
    EXPECT_TRUE(log.Contains("has no checksum yet"));
    Binary::Save(*loaded, "weekly_tasks");
    auto saved = FileBytes(Binary::PathOf("weekly_tasks"));
    // Starts as true so that the check below passes only if Unframe itself clears it.
    bool legacy = true;
    std::string why;
    EXPECT_TRUE(Binary::Unframe(saved, legacy, why));
    EXPECT_FALSE(legacy);
}

TEST(BinaryRecord, CutShortFileUsesThePreviousCopyOrFails) {
    ShellTest::TempStorage storage;
    SampleRecord first;
    first.count = 1;
    Binary::Save(first, "daily");
    SampleRecord second;
    second.count = 2;
    // This second save turns the first into the previous copy, which is why the load below returns
    // 1.
    Binary::Save(second, "daily");

    auto cut = Binary::Frame(SampleBytes);
    cut.resize(12);
    WriteFileBytes(Binary::PathOf("daily"), cut);
    auto loaded = Binary::Load<SampleRecord>("daily");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->count, 1);

    WriteFileBytes(Engine::RecordFile::PreviousPath(Binary::PathOf("daily")), cut);
    EXPECT_THROW(Binary::Load<SampleRecord>("daily"), Engine::BinaryReadError);
}

TEST(SerializableGuid, PartsTextAndBase64MatchTheStandardForm) {
    // 00112233-4455-6677-8899-aabbccddeeff has the 16-byte form 33 22 11 00 55 44 77 66 88 99 aa ... ff.
    const auto guid = SerializableGuid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    ASSERT_TRUE(guid);
    // Each part is four of the sixteen bytes read low byte first: 55 44 77 66 gives 0x66774455, so
    // B joins the second and third groups of the text.
    EXPECT_EQ(guid->A(), 0x00112233u);
    EXPECT_EQ(guid->B(), 0x66774455u);
    EXPECT_EQ(guid->C(), 0xBBAA9988u);
    EXPECT_EQ(guid->D(), 0xFFEEDDCCu);
    EXPECT_EQ(guid->ToString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(guid->ToBase64(), "MyIRAFVEd2aImaq7zN3u/w==");
    EXPECT_EQ(nlohmann::json(*guid).dump(), "\"MyIRAFVEd2aImaq7zN3u/w==\"");

    const SerializableGuid empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(nlohmann::json(empty).get<std::string>(), "AAAAAAAAAAAAAAAAAAAAAA==");
    // An empty guid is exchanged for a filled one, while a guid that already has a value comes
    // back unchanged.
    EXPECT_FALSE(empty.EnsureValid().IsEmpty());
    EXPECT_EQ(guid->EnsureValid(), *guid);
    EXPECT_NE(SerializableGuid::NewGuid(), SerializableGuid::NewGuid());
}

TEST(SerializableGuid, JsonReadingRules) {
    const SerializableGuid expected(0x00112233u, 0x66774455u, 0xBBAA9988u, 0xFFEEDDCCu);
    struct Case {
        const char* json;
        SerializableGuid value;
    };
    const Case cases[] = {
        {R"j("MyIRAFVEd2aImaq7zN3u/w==")j", expected},
        {R"j("00112233-4455-6677-8899-AABBCCDDEEFF")j", expected},
        {R"j("00112233445566778899aabbccddeeff")j", expected},
        {R"j("{00112233-4455-6677-8899-aabbccddeeff}")j", expected},
        {R"j("(00112233-4455-6677-8899-aabbccddeeff)")j", expected},
        {R"j("")j", {}},
        {R"j(null)j", {}},
        {R"j("MyIRAFVEd2aImaq7zN3u/!==")j", {}}, // 24 characters, bad Base64
        {R"j("not a guid")j", {}},
        {R"j("00112233-4455-6677-8899-aabbccddeefg")j", {}},
    };
    // Text that is no guid reads as the empty guid without throwing, whereas a token of another
    // type, such as the number below, throws.
    for (const auto& c : cases) EXPECT_EQ(nlohmann::json::parse(c.json).get<SerializableGuid>(), c.value) << c.json;

    EXPECT_EQ(nlohmann::json(nullptr).get<std::optional<SerializableGuid>>(), std::nullopt);
    EXPECT_EQ(nlohmann::json(std::optional<SerializableGuid>{}).dump(), "null");
    try {
        (void)nlohmann::json(12).get<SerializableGuid>();
        FAIL();
    } catch (const Frostmere::JsonSerializationError& e) {
        EXPECT_STREQ(e.what(), "Unexpected token parsing SerializableGuid. Expected String, got number.");
    }
}

namespace {

// XOR with a non-zero value is certain to change the byte, and the same call again would restore
// it. The position must lie inside the file, as the index is not checked.
void FlipByte(const std::filesystem::path& path, std::size_t at) {
    auto bytes = FileBytes(path);
    bytes[at] ^= 0x5A;
    WriteFileBytes(path, bytes);
}

} // namespace

// A damaged current file falls back to the previous copy, and a damaged pair to the caller's
// defaults (the load throws), each said once; the next save works wherever the damage was.
TEST(BinaryRecord, DamagedRecordsFallBackToThePreviousCopyThenToDefaultsOnceLogged) {
    using Path = std::filesystem::path;
    struct Case {
        const char* name;
        std::function<void(const Path& current, const Path& previous)> damage;
        int expected; // the count read; 0 for the defaults
    };
    const std::vector<Case> cases = {
        {"three flipped bytes", [](const Path& c, const Path&) { FlipByte(c, 5), FlipByte(c, 9), FlipByte(c, 14); }, 1},
        {"a state byte set back",
         [](const Path& c, const Path&) {
             // This damage leaves a well-formed record that would read back as 7, so only the
             // checksum can tell that something changed.
             auto bytes = FileBytes(c);
             bytes[4 + 1] = 7; // the count's low byte, inside the frame: 2 -> 7
             WriteFileBytes(c, bytes);
         },
         1},
        {"cut to nothing", [](const Path& c, const Path&) { WriteFileBytes(c, {}); }, 1},
        {"a folder in its place",
         [](const Path& c, const Path&) {
             std::filesystem::remove(c);
             // The inner folder makes the obstacle non-empty, so a plain remove of the path would
             // fail and the later save has more to clear.
             std::filesystem::create_directories(c / "inner");
         },
         1},
        {"missing, its previous copy there", [](const Path& c, const Path&) { std::filesystem::remove(c); }, 1},
        {"both copies flipped", [](const Path& c, const Path& p) { FlipByte(c, 6), FlipByte(p, 6); }, 0},
        {"both copies folders",
         [](const Path& c, const Path& p) {
             std::filesystem::remove(c), std::filesystem::remove(p);
             std::filesystem::create_directories(c), std::filesystem::create_directories(p);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellTest::TempStorage storage;
        // Forgets which lines were already said once; otherwise the first case's line could keep
        // the later cases silent.
        Engine::Log::ResetOnce();
        Engine::LogCapture log;
        SampleRecord record;
        record.count = 1;
        Binary::Save(record, "daily");
        // After both saves the previous copy holds 1 and the current file 2, so the count read
        // tells which of them was used.
        record.count = 2;
        Binary::Save(record, "daily");
        const Path current = Binary::PathOf("daily");
        c.damage(current, Engine::RecordFile::PreviousPath(current));
        // Loads twice because the second load must give the same result without repeating the
        // line.
        for (int load = 0; load < 2; ++load) {
            if (c.expected == 0) {
                EXPECT_THROW(Binary::Load<SampleRecord>("daily"), Engine::BinaryReadError);
            } else {
                auto loaded = Binary::Load<SampleRecord>("daily");
                ASSERT_TRUE(loaded);
                EXPECT_EQ(loaded->count, c.expected);
            }
        }
        int said = 0;
        for (const auto& line : log.Lines()) said += line.text.find("could not be read") != std::string::npos;
        EXPECT_EQ(said, c.expected == 0 ? 0 : 1) << "the fallback is said once";
        record.count = 3;
        EXPECT_NO_THROW(Binary::Save(record, "daily"));
        auto again = Binary::Load<SampleRecord>("daily");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->count, 3);
    }
}
