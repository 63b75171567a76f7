/*
 * Drains SDL's queue on each call, turning quit, background and focus events into calls on the
 * runtime before passing the event on to the subscribers.
 */
#include "engine/platform/SdlEventPump.h"

#include "engine/core/Runtime.h"

namespace Engine {

void SdlEventPump::Pump() {
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: _runtime->RequestQuit(); break;
        case SDL_APP_WILLENTERBACKGROUND: _runtime->SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: _runtime->SetPaused(false); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) _runtime->SetFocus(true);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _runtime->SetFocus(false);
            break;
        default: break;
        }
        // Reached for handled events too, so subscribers also see quit and focus changes.
        _handlers(event);
    }
}

} // namespace Engine
