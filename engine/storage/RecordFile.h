#pragma once
// Whole-file records written atomically: a temporary file is written and synced, the current
// file is kept as "<name>.bak", the temporary is renamed over the current one and the folder is
// synced. A crash at any moment leaves the old or the new content under the name, never a mix.
// Reads that fail validation fall back to the previous copy, and say so once in the log.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace Engine {

class RecordFile {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Validator = std::function<bool(std::span<const std::uint8_t>)>;

    enum class Source { Current, Previous };
    struct ReadResult {
        Bytes bytes;
        Source source = Source::Current;
    };

    // Throws std::system_error when the new content cannot be written; the old file then stays.
    // With a validator, a current file that fails it is not promoted to the previous copy.
    static void Write(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, const Validator& isGood = {});

    // The current content when it passes the validator, else the previous copy when that does;
    // nullopt when neither exists or passes (the caller then starts from defaults).
    static std::optional<ReadResult> Read(const std::filesystem::path& file, const Validator& isGood = {});

    // Whether the file or its previous copy exists.
    static bool Exists(const std::filesystem::path& file);
    static void Remove(const std::filesystem::path& file);

    static std::filesystem::path PreviousPath(const std::filesystem::path& file);
    static std::filesystem::path TemporaryPath(const std::filesystem::path& file);
};

} // namespace Engine
