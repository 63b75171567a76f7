#pragma once
// The developer tools' part of the game: the panel and the frame-rate overlay for the whole
// process, the "AB" page from the start (it must see the data registry finish), and the game
// scene's pages, menu gesture and entry point. Only builds with the developer tools have it.
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class Runtime;
}
namespace Frostmere {
struct LaunchContext;
}

namespace Frostmere::Runtime::Cheats {

class DevToolsFeature {
public:
    // openPage: show the panel on that page once start-up is complete (tools and screenshots).
    DevToolsFeature(Engine::Runtime& runtime, LaunchContext& context, std::optional<std::string> openPage = {});
    ~DevToolsFeature();
    DevToolsFeature(const DevToolsFeature&) = delete;
    DevToolsFeature& operator=(const DevToolsFeature&) = delete;

    struct State;

private:
    std::unique_ptr<State> _state;
};

} // namespace Frostmere::Runtime::Cheats
