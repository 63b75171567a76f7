#pragma once
// Pumps SDL's event queue once a frame and hands each event to the subscribers (window,
// input). Quit, focus and background events reach the runtime. Does nothing until some
// module has initialised an SDL subsystem.
#include "engine/core/ISystem.h"
#include "engine/core/ListenerList.h"

#include <SDL.h>

#include <functional>
#include <vector>

namespace Engine {

class Runtime;

class SdlEventPump final : public ISystem {
public:
    using Handler = std::function<void(const SDL_Event&)>;

    explicit SdlEventPump(Runtime& runtime) : _runtime(&runtime) {}
    int Order() const override { return -1000; }
    void EarlyUpdate() override { Pump(); }

    [[nodiscard]] Connection Subscribe(Handler handler) { return _handlers.Add(std::move(handler)); }
    void Pump();

private:
    Runtime* _runtime;
    ListenerList<const SDL_Event&> _handlers;
};

} // namespace Engine
