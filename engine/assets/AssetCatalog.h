#pragma once
// The remote content catalog: which addresses live on the content server, in which files, and
// under which labels. Paths are relative to the platform folder and checked before use, so a
// catalog can never make the game write outside its download folder.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct AssetFile {
    std::string path;       // relative to the platform folder, e.g. "level_13/scene.json"
    std::int64_t size = 0;  // bytes
    std::uint32_t crc32 = 0;
};

struct CatalogEntry {
    // The first file is the asset itself (a scene or prefab file); the rest are its dependencies.
    std::vector<AssetFile> files;
    std::vector<std::string> labels;
};

class AssetCatalog {
public:
    // Reads {"version": text, "assets": {address: {"files": [{path, size, crc32}], "labels": [...]}}}.
    // Entries with an unsafe path or a bad size are dropped with a warning; text that does not
    // parse gives nothing, with the reason in error.
    static std::optional<AssetCatalog> Parse(std::string_view text, std::string* error = nullptr);
    // Relative, forward slashes, no "." or ".." segments, letters, digits and "_-." only.
    static bool IsSafePath(std::string_view path);

    const std::string& Version() const { return _version; }
    const CatalogEntry* Find(std::string_view address) const;
    std::vector<std::string> AddressesWithLabel(std::string_view label) const;
    // Every address, in order, and whether one names a scene (its first file is a scene file).
    std::vector<std::string> Addresses() const;
    bool IsScene(std::string_view address) const;
    std::size_t Count() const { return _entries.size(); }

private:
    std::string _version;
    std::map<std::string, CatalogEntry, std::less<>> _entries;
};

} // namespace Engine
