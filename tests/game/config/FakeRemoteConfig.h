#pragma once
// A remote configuration whose values and ready signal the test sets.
#include "engine/core/ListenerList.h"
#include "engine/remoteconfig/IRemoteConfig.h"

#include <map>
#include <vector>

namespace ConfigTests {

class FakeRemoteConfig final : public Engine::IRemoteConfig {
public:
    std::map<std::string, std::string, std::less<>> values;
    std::filesystem::path downloadFolder;

    // Back to a fresh, unready configuration; the list stays put for the connections it made.
    void Reset() {
        values.clear();
        downloadFolder.clear();
        _ready = false;
        _callbacks.Clear();
    }
    void BecomeReady() {
        _ready = true;
        _callbacks("{}");
    }

    bool IsReady() const override { return _ready; }
    Engine::Connection SubscribeReady(ReadyCallback callback) override { return _callbacks.Add(std::move(callback)); }
    std::string GetValue(std::string_view name) const override {
        if (!_ready) return {};
        const auto it = values.find(name);
        return it == values.end() ? std::string{} : it->second;
    }
    const std::filesystem::path& DownloadFolder() const override { return downloadFolder; }

private:
    bool _ready = false;
    Engine::ListenerList<const std::string&> _callbacks;
};

} // namespace ConfigTests
