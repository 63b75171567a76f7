#pragma once
// The game's window and its GL context, or a hidden headless context through SDL's offscreen
// driver. Without a display the window falls back to headless; without any GL the window
// reports !HasContext() and the renderer draws nothing, but the game runs on.
#include "engine/core/Connection.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class SdlEventPump;

struct WindowSettings {
    std::string title = "Brindlehop";
    int width = 1280;
    int height = 720;
    bool headless = false;
    // Headless only: with nobody to look at the frames no GL context is made at all (it costs
    // a driver load and tens of megabytes); the renderer keeps its books and draws nothing.
    bool context = true;
    bool fullscreen = false;
    bool vsync = true;
    // Frames a second the main loop aims for when vsync does not pace it; 0 means the
    // display's refresh rate.
    int targetFrameRate = 0;
    // OpenGL ES 3.0 before desktop GL, as on phones; tests use it to keep the shaders honest.
    bool preferGles = false;
};

class Window {
public:
    // Never throws; read HasContext() and IsHeadless() for what it got.
    Window(const WindowSettings& settings, SdlEventPump* events);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool HasContext() const;
    bool IsHeadless() const { return _headless; }
    bool IsGles() const { return _gles; }
    int Width() const { return _width; }
    int Height() const { return _height; }

    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return _fullscreen; }
    void SetResolution(int width, int height);
    // Returns whether the driver accepted it (some report -1 and pace nothing).
    bool SetVsync(bool on);
    bool Vsync() const { return _vsync; }
    void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; }
    // The target, or the display's refresh rate when none is set (60 headless).
    int TargetFrameRate() const;
    // Refresh rates the display offers, highest first; empty headless.
    const std::vector<int>& RefreshRates() const { return _refreshRates; }
    // The usable area of the window's display (without task bars); 0 x 0 when unknown.
    int DesktopWidth() const { return _desktopWidth; }
    int DesktopHeight() const { return _desktopHeight; }

    void MakeCurrent();
    void Present();

private:
    struct Native;
    bool Open(const WindowSettings& settings, bool headless);
    void Close();
    void ReadDisplayModes();

    std::unique_ptr<Native> _native;
    SdlEventPump* _events;
    Connection _subscription;
    int _width = 0;
    int _height = 0;
    bool _headless = false;
    bool _gles = false;
    bool _fullscreen = false;
    bool _vsync = false;
    int _targetFrameRate = 0;
    std::vector<int> _refreshRates;
    int _desktopWidth = 0, _desktopHeight = 0;
};

} // namespace Engine
