/*
 * Opens an SDL window with a GL context and keeps the size, vsync state and display data that the
 * game reads. The constructor decides between a visible window, an offscreen one and no context at
 * all; Open does the work for the first two and may run twice. After Open returns, the window and
 * context handles are either both set or both null, and later calls test them before touching SDL.
 */
#include "engine/render/Window.h"

#include "engine/core/Log.h"
#include "engine/platform/SdlEventPump.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Engine {

struct Window::Native {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

Window::Window(const WindowSettings& settings, SdlEventPump* events)
    : _native(std::make_unique<Native>()), _events(events), _targetFrameRate(settings.targetFrameRate) {
    // The context flag counts only together with headless. On this path SDL video is never
    // started, and the size is simply the one asked for.
    if (settings.headless && !settings.context) {
        _headless = true;
        _width = settings.width;
        _height = settings.height;
        Log::Info("[Render] Headless {}x{}, nothing drawn", _width, _height);
        return;
    }
    // Opening a visible window can succeed without a display, because SDL may pick its offscreen
    // driver by itself. The driver's name is what tells the two apart.
    if (!settings.headless && Open(settings, false)) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "offscreen") == 0) {
            Log::Warning("[Render] No display found: running headless (offscreen GL)");
            _headless = true;
            // The offscreen desktop has its own size; keep the one asked for.
            SDL_SetWindowFullscreen(_native->window, 0);
            _fullscreen = false;
            SetResolution(settings.width, settings.height);
            // Open has already applied the vsync setting, as it took this for a visible window.
            SetVsync(false);
        }
    } else if (!settings.headless) {
        // Logged before the second Open, whose SDL calls can replace the error text.
        Log::Warning("[Render] No display or window available ({}): falling back to headless rendering", SDL_GetError());
        Open(settings, true);
    } else {
        Open(settings, true);
    }
    if (!HasContext()) {
        Log::Error("[Render] No GL context could be created ({}): rendering is off", SDL_GetError());
        return;
    }
    // Must wait until _headless is settled, since it leaves the refresh rates empty for a headless
    // window.
    ReadDisplayModes();
    if (_events)
        _subscription = _events->Subscribe([this](const SDL_Event& e) {
            if (e.type != SDL_WINDOWEVENT || !_native->window) return;
            // The pump can carry events of other windows too.
            if (e.window.windowID != SDL_GetWindowID(_native->window)) return;
            // On a high-density display the window size is not in pixels: at a scale of 2, a 1280
            // x 720 window has 2560 x 1440 to draw into.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GL_GetDrawableSize(_native->window, &_width, &_height);
        });
    Log::Info("[Render] {} {}x{}, {} ({})", _headless ? "Headless context" : "Window", _width, _height,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

Window::~Window() {
    // The handler captures this, so it has to be gone before the handles it reads are.
    _subscription.Release();
    Close();
}

bool Window::HasContext() const { return _native->context != nullptr; }

bool Window::Open(const WindowSettings& settings, bool headless) {
    Close();
    // Override: a driver named in the environment must not stop the headless fallback.
    if (headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // SDL counts these starts. Each successful one is matched by one quit, either in the failure
    // path below or in Close. The driver hint is set before it because the driver is chosen here.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    _headless = headless;
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (headless) flags |= SDL_WINDOW_HIDDEN;
    else flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!headless && settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Desktop GL 3.3 core first; GLES 3.0 runs the same shaders when that is all there is.
    struct Attempt {
        int profile, major, minor;
        bool gles;
    };
    Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    if (settings.preferGles) std::swap(attempts[0], attempts[1]);
    for (const auto& a : attempts) {
        // SDL uses these attributes when it creates the window and context, so they come first,
        // and each attempt makes a new window.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // A window is drawn into directly and needs its own depth; headless frames are drawn
        // off screen, with theirs.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, headless ? 0 : 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        _native->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           std::max(settings.width, 1), std::max(settings.height, 1), flags);
        // Without a window the remaining attempt is skipped; only a failed context leads to the
        // next one.
        if (!_native->window) break;
        _native->context = SDL_GL_CreateContext(_native->window);
        if (_native->context) {
            _gles = a.gles;
            break;
        }
        SDL_DestroyWindow(_native->window);
        _native->window = nullptr;
    }
    // Gives back the video start made above; both handles are null here, so Close will not do it
    // again.
    if (!_native->context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(_native->window, _native->context);
    SDL_GL_GetDrawableSize(_native->window, &_width, &_height);
    _fullscreen = !headless && settings.fullscreen;
    SetVsync(!headless && settings.vsync);
    return true;
}

void Window::Close() {
    if (_native->context) SDL_GL_DeleteContext(_native->context);
    if (_native->window) SDL_DestroyWindow(_native->window);
    // Quits only if something was open, so calling Close again, or after a failed Open, does not
    // upset SDL's count.
    if (_native->context || _native->window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _native->context = nullptr;
    _native->window = nullptr;
}

void Window::ReadDisplayModes() {
    _refreshRates.clear();
    if (_headless || !_native->window) return;
    // SDL reports a failure as a negative index; the first display stands in then.
    const int display = std::max(SDL_GetWindowDisplayIndex(_native->window), 0);
    if (SDL_Rect usable; SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        _desktopWidth = usable.w;
        _desktopHeight = usable.h;
    }
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        // A rate of 0 means that SDL does not know it.
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.refresh_rate > 0) _refreshRates.push_back(mode.refresh_rate);
    }
    // Modes of different sizes repeat the same rates, and unique drops only neighbours, so sorting
    // comes first: 60, 144, 60 becomes 144, 60.
    std::sort(_refreshRates.begin(), _refreshRates.end(), std::greater<>());
    _refreshRates.erase(std::unique(_refreshRates.begin(), _refreshRates.end()), _refreshRates.end());
}

void Window::SetFullscreen(bool fullscreen) {
    if (_headless || !_native->window) return;
    // The flag follows only a switch that SDL accepted; the size is read again either way.
    if (SDL_SetWindowFullscreen(_native->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) _fullscreen = fullscreen;
    SDL_GL_GetDrawableSize(_native->window, &_width, &_height);
}

void Window::SetResolution(int width, int height) {
    if (!_native->window) return;
    SDL_SetWindowSize(_native->window, std::max(width, 1), std::max(height, 1));
    // The system may grant another size than the one requested, so the result is read back.
    SDL_GL_GetDrawableSize(_native->window, &_width, &_height);
}

bool Window::SetVsync(bool on) {
    if (!_native->context) return false;
    const bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
    // True only when vsync was asked for and accepted; a failed request to turn it off also leaves
    // false.
    _vsync = on && ok;
    return ok;
}

// Tries the explicit target, then the rate of the window's current mode, then the highest listed
// rate, then 60. A display that offers 144 and 60 but runs at 60 gives 60; 144 is used only if the
// current mode cannot be read.
int Window::TargetFrameRate() const {
    if (_targetFrameRate > 0) return _targetFrameRate;
    if (!_refreshRates.empty()) {
        SDL_DisplayMode mode;
        if (_native->window && SDL_GetWindowDisplayMode(_native->window, &mode) == 0 && mode.refresh_rate > 0)
            return mode.refresh_rate;
        return _refreshRates.front();
    }
    return 60;
}

void Window::MakeCurrent() {
    if (_native->context) SDL_GL_MakeCurrent(_native->window, _native->context);
}

void Window::Present() {
    // With vsync on, the swap may block until the display refreshes.
    if (_native->window && _native->context) SDL_GL_SwapWindow(_native->window);
}

} // namespace Engine
