#pragma once
// Reads the remote-configuration document from a local file.
#include "engine/remoteconfig/IRemoteConfigFetcher.h"

#include <cstdint>
#include <filesystem>

namespace Engine {

class FileRemoteConfigFetcher final : public IRemoteConfigFetcher {
public:
    explicit FileRemoteConfigFetcher(std::filesystem::path path) : _path(std::move(path)) {}
    void Fetch(Done done) override;

    // Large enough for any configuration we ship, small enough that a stray file cannot eat memory.
    static constexpr std::uintmax_t MaximumBytes = 4u * 1024u * 1024u;

private:
    std::filesystem::path _path;
};

} // namespace Engine
