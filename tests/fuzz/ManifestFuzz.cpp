// manifest.json lists the data sets: a broken entry is left out, a broken manifest gives none.
#include "game/config/DatabaseManifest.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A folder with no files: the manifest itself is what is under test.
    static const auto folder = std::filesystem::temp_directory_path() / "brindle-fuzz-manifest-empty";
    (void)Frostmere::Runtime::Database::DatabaseManifest::Parse({reinterpret_cast<const char*>(data), size}, folder);
    return 0;
}
