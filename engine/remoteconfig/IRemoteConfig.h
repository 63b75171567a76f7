#pragma once
// The publisher's remote configuration as the game sees it: text values by name, the folder its
// downloaded files live in, and a one-time "ready" signal.
#include "engine/core/Connection.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class IRemoteConfig {
public:
    using ReadyCallback = std::function<void(const std::string& config)>;

    virtual ~IRemoteConfig() = default;

    // True once the values are known (possibly none); never goes back.
    virtual bool IsReady() const = 0;
    // Called once, on the main thread, when the configuration becomes ready. A subscriber added
    // after that is not called: test IsReady() first.
    [[nodiscard]] virtual Connection SubscribeReady(ReadyCallback callback) = 0;

    // The value named `name`; empty when absent or not ready yet.
    virtual std::string GetValue(std::string_view name) const = 0;

    // Downloaded remote files are confined to this folder.
    virtual const std::filesystem::path& DownloadFolder() const = 0;
};

} // namespace Engine
