/*
 * Checks a local file's size, reads it whole and reports the text or an error through the
 * callback, before Fetch returns.
 */
#include "engine/remoteconfig/FileRemoteConfigFetcher.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

namespace Engine {

void FileRemoteConfigFetcher::Fetch(Done done) {
    RemoteConfigFetchResult result;
    // With an error code, a missing file becomes a failed result instead of an exception.
    std::error_code ec;
    const auto size = std::filesystem::file_size(_path, ec);
    if (ec) {
        result.error = fmt::format("cannot read '{}': {}", _path.string(), ec.message());
        done(result);
        return;
    }
    // Checked before reading, so an oversized file is never loaded; exactly MaximumBytes still
    // passes.
    if (size > MaximumBytes) {
        result.error = fmt::format("'{}' is larger than {} bytes", _path.string(), MaximumBytes);
        done(result);
        return;
    }
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        result.error = fmt::format("cannot open '{}'", _path.string());
        done(result);
        return;
    }
    result.document.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    result.ok = true;
    done(result);
}

} // namespace Engine
