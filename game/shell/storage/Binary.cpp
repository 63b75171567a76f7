#include "game/shell/storage/Binary.h"

#include "engine/core/Log.h"
#include "engine/storage/BinaryWriter.h"
#include "engine/storage/RecordFile.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <string>

namespace Frostmere {
namespace {

std::filesystem::path& Folder() {
    static std::filesystem::path folder = "saves";
    return folder;
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

const std::filesystem::path& Binary::DefaultPath() { return Folder(); }
void Binary::SetDefaultPath(std::filesystem::path folder) { Folder() = std::move(folder); }

std::filesystem::path Binary::PathOf(std::string_view key) { return Folder() / (std::string(key) + ".bin"); }

void Binary::Save(const IBinarySerializable& obj, std::string_view key) {
    Engine::BinaryWriter writer;
    obj.Serialize(writer);
    Engine::RecordFile::Write(PathOf(key), writer.Bytes());
}

bool Binary::IsSaveExists(std::string_view key) { return Engine::RecordFile::Exists(PathOf(key)); }

bool Binary::LoadInto(std::string_view key, const Reader& read) {
    const auto path = PathOf(key);
    const auto previousPath = Engine::RecordFile::PreviousPath(path);
    auto current = ReadFile(path);
    auto previous = current ? std::nullopt : ReadFile(previousPath);
    if (!current && !previous) return false;
    if (current) {
        try {
            Engine::BinaryReader reader(*current);
            read(reader);
            return true;
        } catch (const std::exception& e) {
            previous = ReadFile(previousPath);
            if (!previous) throw;
            Engine::Log::WarningOnce(fmt::format("Binary.previous:{}", key),
                                     "[Binary] \"{}\" could not be read ({}); loading the previous copy", key,
                                     e.what());
        }
    }
    Engine::BinaryReader reader(*previous);
    read(reader);
    return true;
}

} // namespace Frostmere
