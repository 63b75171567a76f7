#pragma once
// The developer tools' part of the game: the panel and the frame-rate overlay for the whole
// process, the "AB" page from the start (it must see the data registry finish), and the game
// scene's pages, menu gesture and entry point. Only builds with the developer tools have it.
#include "engine/core/Connection.h"
#include "game/shell/composition/GameFeature.h"

#include <memory>
#include <optional>
#include <string>

namespace Frostmere::Runtime::Cheats {

class DevToolsFeature final : public GameFeature {
public:
    // openPage: show the panel on that page once start-up is complete (tools and screenshots).
    explicit DevToolsFeature(std::optional<std::string> openPage = {});
    ~DevToolsFeature() override;
    DevToolsFeature(const DevToolsFeature&) = delete;
    DevToolsFeature& operator=(const DevToolsFeature&) = delete;

    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

    struct State;

private:
    std::optional<std::string> _openPage;
    std::unique_ptr<State> _state;
    Engine::Connection _startupComplete;
};

} // namespace Frostmere::Runtime::Cheats
