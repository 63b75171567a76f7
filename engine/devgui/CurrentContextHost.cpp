/*
 * Records the SDL window and GL context current at construction, and whether that context is GLES;
 * without SDL video both stay null.
 */
#include "engine/devgui/CurrentContextHost.h"

#include <SDL.h>

namespace Engine {

CurrentContextHost::CurrentContextHost() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    _window = SDL_GL_GetCurrentWindow();
    _context = SDL_GL_GetCurrentContext();
    int profile = 0;
    if (_context && SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile) == 0)
        _gles = (profile & SDL_GL_CONTEXT_PROFILE_ES) != 0;
}

} // namespace Engine
