/*
 * Reads a JSON catalog that maps addresses to lists of files and optional labels, then answers
 * lookups on it. Parse fails as a whole when the outer structure is wrong, but a malformed entry
 * is dropped with a warning and the rest load. Its file paths go through IsSafePath, so an entry
 * that is kept has at least one file, and its paths are relative and made of plain segments.
 */
#include "engine/assets/AssetCatalog.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Engine {

bool AssetCatalog::IsSafePath(std::string_view path) {
    if (path.empty() || path.size() > 256 || path.front() == '/') return false;
    std::size_t start = 0;
    // The <= matters: for "a/" the last round starts at the end of the text, finds an empty
    // segment and refuses the path. A double slash fails in the same way.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                            c == '.';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<AssetCatalog> AssetCatalog::Parse(std::string_view text, std::string* error) {
    // The false argument turns off exceptions, so bad JSON comes back as a discarded value.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    // The order counts: indexing a const JSON object needs the key to exist, so contains comes
    // before each lookup.
    if (document.is_discarded() || !document.is_object() || !document.contains("assets") || !document["assets"].is_object()) {
        if (error) *error = "the catalog is not a JSON object with \"assets\"";
        return std::nullopt;
    }
    AssetCatalog catalog;
    if (document.contains("version") && document["version"].is_string()) catalog._version = document["version"];
    for (const auto& [address, value] : document["assets"].items()) {
        CatalogEntry entry;
        // An entry with no files is dropped too.
        bool ok = value.is_object() && value.contains("files") && value["files"].is_array() && !value["files"].empty();
        if (ok)
            for (const auto& f : value["files"]) {
                AssetFile file;
                if (!f.is_object() || !f.contains("path") || !f["path"].is_string() || !f.contains("size") ||
                    !f["size"].is_number_integer()) {
                    ok = false;
                    break;
                }
                file.path = f["path"].get<std::string>();
                file.size = f["size"].get<std::int64_t>();
                // The checksum is optional; if it is absent or not an unsigned number, the field
                // keeps its default and the file is still accepted.
                if (f.contains("crc32") && f["crc32"].is_number_unsigned()) file.crc32 = f["crc32"].get<std::uint32_t>();
                // Sizes from 0 up to and including 2147483648 bytes pass. One bad file rejects the
                // whole entry, so it never loads with part of its files.
                if (!IsSafePath(file.path) || file.size < 0 || file.size > (std::int64_t{1} << 31)) {
                    ok = false;
                    break;
                }
                entry.files.push_back(std::move(file));
            }
        if (!ok) {
            Log::Warning("[AssetCatalog] Dropped the entry '{}': bad or unsafe files", address);
            continue;
        }
        if (value.contains("labels") && value["labels"].is_array())
            for (const auto& l : value["labels"])
                if (l.is_string()) entry.labels.push_back(l.get<std::string>());
        catalog._entries.emplace(address, std::move(entry));
    }
    return catalog;
}

// The pointer refers into the catalog, so it must not outlive it.
const CatalogEntry* AssetCatalog::Find(std::string_view address) const {
    auto it = _entries.find(address);
    return it == _entries.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetCatalog::Addresses() const {
    std::vector<std::string> addresses;
    addresses.reserve(_entries.size());
    for (const auto& [address, entry] : _entries) addresses.push_back(address);
    return addresses;
}

bool AssetCatalog::IsScene(std::string_view address) const {
    const CatalogEntry* entry = Find(address);
    if (!entry || entry->files.empty()) return false;
    // The first file alone decides, so file order in the catalog matters. "town/scene.json" and
    // "town.scene.json" count as scenes; "myscene.json" does not.
    const std::string& path = entry->files.front().path;
    return path == "scene.json" || path.ends_with("/scene.json") || path.ends_with(".scene.json");
}

std::vector<std::string> AssetCatalog::AddressesWithLabel(std::string_view label) const {
    std::vector<std::string> out;
    for (const auto& [address, entry] : _entries)
        if (std::find(entry.labels.begin(), entry.labels.end(), label) != entry.labels.end()) out.push_back(address);
    return out;
}

} // namespace Engine
