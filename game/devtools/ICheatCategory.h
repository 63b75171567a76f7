#pragma once
// One page of the developer panel. Features add theirs by registering an ICheatCategory with the
// game scene's container (SceneLifetimeScope::AddCheat); the entry point hands them to the panel.
#include <string>

namespace Frostmere::Runtime::Cheats {

class ICheatCategory {
public:
    virtual ~ICheatCategory() = default;
    // The page's key and title.
    virtual const std::string& Name() const = 0;
    // When the game scene starts and ends.
    virtual void Begin() = 0;
    virtual void End() = 0;
    // The page's body, with the panel's widget kit, while the page is open.
    virtual void DrawCategory() = 0;
};

} // namespace Frostmere::Runtime::Cheats
