// What the remote data page takes from outside: a "fileConfig_" value, the paths in it and the
// bytes of the files they name. Parsing never crashes, no path resolves outside the folder, and
// what is shown is printable and bounded.
#include "game/devtools/RemoteFileReader.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using Frostmere::Runtime::CheatsAB::RemoteFileReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto paths = RemoteFileReader::ParseFileConfig(input, error)) {
        static const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brindlehop-fuzz-downloads";
        for (const auto& [name, path] : *paths) {
            RemoteFileReader::Refusal refusal;
            if (const auto file = RemoteFileReader::Resolve(folder, path, refusal)) {
                const std::string resolved = file->string();
                if (resolved.rfind(std::filesystem::weakly_canonical(folder).string(), 0) != 0) std::abort();
            }
        }
    }
    const std::string shown = RemoteFileReader::Printable(input, 64);
    for (unsigned char c : shown)
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) std::abort();
    if (shown.size() > 64 * 4 + 32) std::abort();
    RemoteFileReader::Refusal refusal;
    (void)RemoteFileReader::Resolve(std::filesystem::temp_directory_path(), input, refusal);
    return 0;
}
