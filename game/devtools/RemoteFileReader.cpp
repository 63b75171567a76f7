/*
 * Turns a folder and a relative path into displayable text or a reason for refusal. Read calls
 * Resolve, checks the size, loads the bytes and passes them through Printable; a refusal at any
 * step leaves the text empty. Resolve judges the path's spelling before touching the disk, then
 * compares resolved locations, and returns the resolved path for opening. The functions keep no
 * state between calls. ParseFileConfig does not check the paths it returns; that happens when one
 * is given to Resolve or Read.
 */
#include "game/devtools/RemoteFileReader.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace Frostmere::Runtime::CheatsAB {
namespace fs = std::filesystem;

std::optional<fs::path> RemoteFileReader::Resolve(const fs::path& folder, std::string_view path, Refusal& refusal) {
    refusal = Refusal::None;
    const fs::path given{std::string(path)};
    if (path.empty()) {
        refusal = Refusal::Missing;
        return std::nullopt;
    }
    // Must come before the join below, because appending an absolute path with "/" discards the
    // folder on the left.
    if (given.is_absolute() || given.has_root_name() || given.has_root_directory() || path.front() == '/' ||
        path.front() == '\\') {
        refusal = Refusal::Absolute;
        return std::nullopt;
    }
    // Whole segments are compared, so "a/../b" is refused while "a..b/c" passes.
    for (const auto& segment : given)
        if (segment == "..") {
            refusal = Refusal::ParentSegment;
            return std::nullopt;
        }
    // Where a backslash is an ordinary file name character, "a\..\b" is a single segment that the
    // loop above does not split. A NUL would end the name early in system calls.
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        refusal = Refusal::ParentSegment;
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(folder, ec);
    if (ec) {
        refusal = Refusal::Missing;
        return std::nullopt;
    }
    const fs::path file = fs::weakly_canonical(root / given, ec);
    if (ec) {
        refusal = Refusal::Missing;
        return std::nullopt;
    }
    // Inside means the folder's path is a whole-segment prefix of the file's.
    auto r = root.begin();
    auto f = file.begin();
    // Comparing segments keeps /data/dl2/x out of /data/dl, which a plain text prefix would let
    // through. The empty test stops at the blank last element that a trailing slash leaves in the
    // root.
    for (; r != root.end() && !r->empty(); ++r, ++f)
        if (f == file.end() || *r != *f) {
            refusal = Refusal::Outside;
            return std::nullopt;
        }
    // weakly_canonical accepts a tail that does not exist, so existence needs its own test.
    if (!fs::exists(file, ec)) {
        refusal = Refusal::Missing;
        return std::nullopt;
    }
    if (!fs::is_regular_file(file, ec)) {
        refusal = Refusal::NotAFile;
        return std::nullopt;
    }
    return file;
}

RemoteFileReader::Result RemoteFileReader::Read(const fs::path& folder, std::string_view path) {
    Result result;
    const auto file = Resolve(folder, path, result.refusal);
    if (!file) return result;
    std::error_code ec;
    const auto size = fs::file_size(*file, ec);
    if (ec) {
        result.refusal = Refusal::Unreadable;
        return result;
    }
    // Checked before the buffer is allocated, which bounds its size; a file of exactly 262144
    // bytes is still read.
    if (size > MaxBytes) {
        result.refusal = Refusal::TooLarge;
        return result;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        result.refusal = Refusal::Unreadable;
        return result;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Drops the unread tail if the file became shorter after it was measured.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    result.text = Printable(bytes);
    return result;
}

std::string RemoteFileReader::Printable(std::string_view bytes, std::size_t maxChars) {
    std::string out;
    out.reserve(std::min(bytes.size(), maxChars * 4));
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Tested only while input remains, so text of exactly maxChars characters gets no mark.
        // With a limit of 3, "abc" stays whole and "abcd" is cut after "abc".
        if (chars == maxChars) {
            out += "\n… (truncated)";
            break;
        }
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += (c >= 0x20 && c != 0x7F) || c == '\n' || c == '\t' ? static_cast<char>(c) : '?';
            ++i;
        } else {
            // A whole, shortest-form UTF-8 sequence outside the surrogates, or one '?'.
            const int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
            bool ok = length > 0 && i + static_cast<std::size_t>(length) <= bytes.size();
            // The shifted mask strips the length bits from the first byte. For C3 A9 it is 0x1F,
            // leaving 3; adding the next six bits gives 0xE9.
            std::uint32_t code = ok ? c & (0x7F >> length) : 0;
            for (int k = 1; ok && k < length; ++k) {
                const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
                ok = (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            if (ok && length == 3) ok = code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
            if (ok && length == 4) ok = code >= 0x10000 && code <= 0x10FFFF;
            if (ok) {
                out.append(bytes.substr(i, static_cast<std::size_t>(length)));
                i += static_cast<std::size_t>(length);
            } else {
                out += '?';
                // Steps over one byte only, so C3 followed by "A" gives "?A" and the letter
                // survives.
                ++i;
            }
        }
        ++chars;
    }
    return out;
}

const char* RemoteFileReader::Describe(Refusal refusal) {
    switch (refusal) {
    case Refusal::None: return "";
    case Refusal::Absolute: return "absolute paths are refused";
    case Refusal::ParentSegment: return "paths with \"..\" are refused";
    case Refusal::Outside: return "outside the download folder";
    case Refusal::Missing: return "no such file";
    case Refusal::NotAFile: return "not a regular file";
    case Refusal::TooLarge: return "larger than the page reads";
    case Refusal::Unreadable: return "could not be read";
    }
    return "";
}

std::optional<std::map<std::string, std::string>> RemoteFileReader::ParseFileConfig(std::string_view json, std::string& error) {
    // With exceptions switched off, bad input comes back as a discarded value, which is tested
    // next.
    const nlohmann::json value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    // An array would also iterate, with its indices as names, so it has to be turned away here.
    if (!value.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    std::map<std::string, std::string> paths;
    for (const auto& [fileName, path] : value.items())
        if (path.is_string()) paths.insert_or_assign(fileName, path.get<std::string>());
    return paths;
}

} // namespace Frostmere::Runtime::CheatsAB
