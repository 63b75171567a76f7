#pragma once
// Dear ImGui for developer panels, on the game's window and SDL events. Panels are functions
// that issue ImGui calls; they run once a frame while the GUI is visible, after the game has
// updated, and draw over everything. Without a host (headless, tests) panels still run on an
// ImGui context of a fixed size, and nothing is drawn. Failing to start the GL side logs once
// and leaves the game running without panels.
#include "engine/core/Connection.h"
#include "engine/core/ISystem.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {

class IDevGuiHost;
class SdlEventPump;

class DevGui final : public ISystem {
public:
    // The host is read while starting only.
    DevGui(IDevGuiHost* host, SdlEventPump* events, Vector2 headlessSize = {1280, 720});
    ~DevGui() override;
    DevGui(const DevGui&) = delete;
    DevGui& operator=(const DevGui&) = delete;

    // Late in every phase: the panels see this frame's state and draw on top.
    int Order() const override { return 1001; }
    // Draws the panels, unless the renderer does it from its own hook (see SetDrawnByHost).
    void Render(float interpolation) override;
    // One ImGui frame: runs the visible panels and draws them into the bound framebuffer.
    void DrawFrame();
    // The renderer presents inside its own Render, so to land in the frame it must call
    // DrawFrame after its UI batches and before presenting; then this system's Render keeps out.
    void SetDrawnByHost(bool byHost) { _drawnByHost = byHost; }

    int AddPanel(std::string name, std::function<void()> draw);
    // Like a panel, but without a window around it: the function places its own windows
    // (full-screen panels, overlays). Removed with RemovePanel.
    int AddOverlay(std::string name, std::function<void()> draw);
    void RemovePanel(int id);
    bool IsVisible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }
    void ToggleVisible() { _visible = !_visible; }
    // True while ImGui wants the pointer or keyboard: the game's UI and input should leave
    // those events alone (the UI's event system has SetBlocked for that).
    bool WantsPointer() const;
    bool WantsKeyboard() const;
    bool HasRenderer() const { return _rendererReady; }
    // Makes this GUI's ImGui context current, for setting up fonts and styles.
    void MakeCurrent() const;
    // Called when the GUI goes, to unhook it from whatever draws it.
    void SetOnDestroy(std::function<void()> detach) { _onDestroy = std::move(detach); }
    // Triangles ImGui produced in the last frame.
    int LastVertexCount() const { return _lastVertices; }

private:
    struct Panel {
        int id;
        std::string name;
        std::function<void()> draw;
        bool bare = false;
    };

    bool _hosted;
    SdlEventPump* _events;
    Connection _subscription;
    void* _context = nullptr;
    bool _platformReady = false;
    bool _rendererReady = false;
    bool _visible = false;
    bool _drawnByHost = false;
    Vector2 _headlessSize;
    std::vector<Panel> _panels;
    std::function<void()> _onDestroy;
    int _nextId = 1;
    int _lastVertices = 0;
};

} // namespace Engine
