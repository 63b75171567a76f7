#pragma once
// Builds the gifts' views into the game's interface when the scope injects it: the calendar's
// three popups and its right-panel button, and the welcome-back popup.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

namespace Frostmere::Runtime::Features::Gifts {

class GiftsScreens final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "GiftsScreens"; }
    void Inject(Engine::Container& container) override;

private:
    bool _built = false;
};

} // namespace Frostmere::Runtime::Features::Gifts
