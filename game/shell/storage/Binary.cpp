/*
 * Saves and loads records as whole files, with a checksum against damage and a previous copy to
 * fall back on. Save serialises into memory, frames the bytes and hands them over in one piece.
 * LoadInto makes the same attempt on the current file and then on the previous copy: read,
 * unframe, parse. The first copy to pass all three steps is used. The folder is shared by the
 * whole process and looked up at each call, so it has to be set before the first save or load.
 */
#include "game/shell/storage/Binary.h"

#include "engine/core/Log.h"
#include "engine/storage/BinaryWriter.h"
#include "engine/storage/Crc32.h"
#include "engine/storage/RecordFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace Frostmere {
namespace {

// A record file: the magic, the record's bytes, then the CRC-32 of both. Files from before the
// checksum are the record's bytes alone; they still read, and are framed at their next save.
constexpr std::uint8_t Magic[4] = {0xB7, 'R', 'E', 'C'};
// 4 bytes of magic and 4 of checksum: 8 is the size of a framed empty record.
constexpr std::size_t FrameSize = sizeof Magic + 4;

std::filesystem::path& Folder() {
    static std::filesystem::path folder = "saves";
    return folder;
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        // LoadInto compares this exact text to tell "no save yet" from a damaged one, so the two
        // must change together.
        why = "missing";
        return std::nullopt;
    }
    // On some platforms a directory can be opened as a stream, so the type is checked before
    // opening.
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        why = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

bool IsFramed(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= FrameSize && std::equal(Magic, Magic + sizeof Magic, bytes.begin());
}

} // namespace

std::vector<std::uint8_t> Binary::Frame(std::span<const std::uint8_t> record) {
    Engine::BinaryWriter writer;
    writer.WriteBytes(Magic, sizeof Magic);
    writer.WriteBytes(record.data(), record.size());
    // The checksum covers what the writer holds so far, magic and record, so it has to come last.
    // A 10-byte record makes an 18-byte file.
    writer.WriteUInt32(Engine::Crc32(writer.Bytes()));
    return writer.TakeBytes();
}

// The result is a view into `file`, whose bytes must outlive it. In an 18-byte file the first 14
// bytes are checked against the last 4, and dropping the magic leaves the 10 of the record.
std::optional<std::span<const std::uint8_t>> Binary::Unframe(std::span<const std::uint8_t> file, bool& legacy, std::string& why) {
    legacy = !IsFramed(file);
    if (legacy) return file;
    const auto covered = file.first(file.size() - 4);
    Engine::BinaryReader tail(file.last(4));
    if (Engine::Crc32(covered) != tail.ReadUInt32()) {
        why = "checksum does not match";
        return std::nullopt;
    }
    return covered.subspan(sizeof Magic);
}

const std::filesystem::path& Binary::DefaultPath() { return Folder(); }
void Binary::SetDefaultPath(std::filesystem::path folder) { Folder() = std::move(folder); }

std::filesystem::path Binary::PathOf(std::string_view key) { return Folder() / (std::string(key) + ".bin"); }

void Binary::Save(const IBinarySerializable& obj, std::string_view key) {
    Engine::BinaryWriter writer;
    obj.Serialize(writer);
    // Serialisation is finished before the disk is touched, so a record that throws while writing
    // itself leaves the saved files as they were.
    Engine::RecordFile::Write(PathOf(key), Frame(writer.Bytes()));
}

bool Binary::IsSaveExists(std::string_view key) { return Engine::RecordFile::Exists(PathOf(key)); }

bool Binary::LoadInto(std::string_view key, const Reader& read) {
    const auto path = PathOf(key);
    // One copy: read whole, checked, parsed; false with the reason when it does not.
    const auto attempt = [&](const std::filesystem::path& file, std::string& why) {
        const auto bytes = ReadFile(file, why);
        if (!bytes) return false;
        bool legacy = false;
        const auto record = Unframe(*bytes, legacy, why);
        if (!record) return false;
        // A parse error becomes a reason like any other, which gives the previous copy its turn.
        try {
            Engine::BinaryReader reader(*record);
            read(reader);
        } catch (const std::exception& e) {
            why = e.what();
            return false;
        }
        if (legacy)
            Engine::Log::WarningOnce(fmt::format("Binary.legacy:{}", key),
                                     "[Binary] \"{}\" has no checksum yet; it gets one at its next save", key);
        return true;
    };
    std::string currentWhy, previousWhy;
    if (attempt(path, currentWhy)) return true;
    const auto previousPath = Engine::RecordFile::PreviousPath(path);
    if (attempt(previousPath, previousWhy)) {
        Engine::Log::WarningOnce(fmt::format("Binary.previous:{}", key),
                                 "[Binary] \"{}\" could not be read ({}); loading the previous copy", key, currentWhy);
        return true;
    }
    // Only two missing files mean there is no save. A missing file with a damaged previous copy
    // throws, so lost progress is not taken for a new game.
    if (currentWhy == "missing" && previousWhy == "missing") return false;
    throw Engine::BinaryReadError(fmt::format("{}; its previous copy: {}", currentWhy, previousWhy));
}

} // namespace Frostmere
