#pragma once
// What the developer GUI needs from the window module: the SDL window and its GL context, as
// opaque pointers so that neither SDL nor GL types leak into headers. The renderer's window
// implements it (or a small adapter does).
namespace Engine {

class IDevGuiHost {
public:
    virtual ~IDevGuiHost() = default;
    virtual void* SdlWindow() = 0;  // SDL_Window*
    virtual void* GlContext() = 0;  // SDL_GLContext
    virtual bool IsGles() const { return false; }
};

} // namespace Engine
