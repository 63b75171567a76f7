#pragma once
// Record files "<key>.bin" in the saves folder: the bytes the record writes, framed with a magic
// and a CRC-32. Saves replace the file atomically and keep the previous copy; a load that cannot
// read the file (missing, damaged, not a file) falls back to that copy (logged once) and reports
// the error to the caller only when both fail.
#include "game/shell/storage/IBinarySerializable.h"

#include "engine/storage/BinaryReader.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {

class Binary {
public:
    // The saves folder; set at start-up from the application paths (tests use a temporary one).
    static const std::filesystem::path& DefaultPath();
    static void SetDefaultPath(std::filesystem::path folder);

    static std::filesystem::path PathOf(std::string_view key);

    // Throws std::system_error when the file cannot be written; the previous file then stays.
    static void Save(const IBinarySerializable& obj, std::string_view key);
    static bool IsSaveExists(std::string_view key);

    // None when there is no file. Throws Engine::BinaryReadError when neither the file nor its
    // previous copy reads as a T.
    template <typename T>
    static std::optional<T> Load(std::string_view key) {
        std::optional<T> result;
        if (!LoadInto(key, [&](Engine::BinaryReader& reader) {
                T record;
                record.Deserialize(reader);
                result = std::move(record);
            }))
            return std::nullopt;
        return result;
    }

    // The bytes of a record file holding this record, and back: none when the checksum fails;
    // `legacy` for a file from before the checksum (taken as it stands).
    static std::vector<std::uint8_t> Frame(std::span<const std::uint8_t> record);
    static std::optional<std::span<const std::uint8_t>> Unframe(std::span<const std::uint8_t> file, bool& legacy,
                                                                std::string& why);

private:
    using Reader = std::function<void(Engine::BinaryReader&)>;
    static bool LoadInto(std::string_view key, const Reader& read);
};

} // namespace Frostmere
