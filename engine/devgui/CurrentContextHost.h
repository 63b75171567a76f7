#pragma once
// The window and GL context that are current on this thread, for the developer GUI: the
// renderer makes its own current, so nothing of its window needs to be exposed.
#include "engine/devgui/IDevGuiHost.h"

namespace Engine {

class CurrentContextHost final : public IDevGuiHost {
public:
    // Captures what is current now; both are null when no context is.
    CurrentContextHost();
    void* SdlWindow() override { return _window; }
    void* GlContext() override { return _context; }
    bool IsGles() const override { return _gles; }

private:
    void* _window = nullptr;
    void* _context = nullptr;
    bool _gles = false;
};

} // namespace Engine
