#pragma once
// A remote configuration whose values and ready signal the test sets.
#include "engine/remoteconfig/IRemoteConfig.h"

#include <map>
#include <vector>

namespace ConfigTests {

class FakeRemoteConfig final : public Engine::IRemoteConfig {
public:
    std::map<std::string, std::string, std::less<>> values;
    std::filesystem::path downloadFolder;

    void BecomeReady() {
        _ready = true;
        const auto callbacks = _callbacks;
        for (const auto& [id, callback] : callbacks) callback("{}");
    }

    bool IsReady() const override { return _ready; }
    int SubscribeReady(ReadyCallback callback) override {
        _callbacks.emplace_back(++_nextId, std::move(callback));
        return _nextId;
    }
    void UnsubscribeReady(int id) override {
        std::erase_if(_callbacks, [id](const auto& entry) { return entry.first == id; });
    }
    std::string GetValue(std::string_view name) const override {
        if (!_ready) return {};
        const auto it = values.find(name);
        return it == values.end() ? std::string{} : it->second;
    }
    const std::filesystem::path& DownloadFolder() const override { return downloadFolder; }

private:
    bool _ready = false;
    int _nextId = 0;
    std::vector<std::pair<int, ReadyCallback>> _callbacks;
};

} // namespace ConfigTests
