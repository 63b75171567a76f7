// The record-file layer above the byte reader: a damaged current copy falls back to the previous
// one, and a damaged pair gives "nothing", never a crash or a half-read record.
#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"
#include "engine/storage/RecordFile.h"
#include "game/shell/storage/Binary.h"

#include "FuzzScratch.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto f = ScratchFolder() / ("brindle-fuzz-records-" + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        Frostmere::Binary::SetDefaultPath(f);
        return f;
    }();
    return folder;
}

void Put(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Sample : Frostmere::IBinarySerializable {
    std::int32_t level = 0;
    std::string name;
    void Serialize(Engine::BinaryWriter& w) const override {
        w.WriteInt32(level);
        w.WriteString(name);
    }
    void Deserialize(Engine::BinaryReader& r) override {
        level = r.ReadInt32();
        name = r.ReadString();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Folder();
    const auto file = Frostmere::Binary::PathOf("fuzz");
    // The first half is the current copy, the rest the previous one.
    const std::size_t half = size / 2;
    Put(file, data, half);
    Put(Engine::RecordFile::PreviousPath(file), data + half, size - half);
    try {
        (void)Frostmere::Binary::Load<Sample>("fuzz");
    } catch (const Engine::BinaryReadError&) {
        // Both copies refused: the caller starts from defaults.
    }
    const auto read = Engine::RecordFile::Read(file, [](std::span<const std::uint8_t> bytes) { return bytes.size() % 2 == 0; });
    if (read && read->bytes.size() % 2 != 0) __builtin_trap();
    return 0;
}
