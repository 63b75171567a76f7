#pragma once
// Builds the offers' views into the game's interface when the scope injects it: a popup for each
// offer under the popup manager and a button for each on the main menu's right panel.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

namespace Frostmere::Runtime::Features::LiveOps {

class LiveOpsScreens final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "LiveOpsScreens"; }
    void Inject(Engine::Container& container) override;

private:
    bool _built = false;
};

} // namespace Frostmere::Runtime::Features::LiveOps
