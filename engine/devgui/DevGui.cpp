/*
 * Runs a Dear ImGui context and draws the registered panels and overlays in it. With a host window
 * it uses the SDL2 and OpenGL 3 backends and passes SDL events to ImGui; without one it runs
 * headless, laying panels out and counting vertices but drawing nothing. Event handling, input
 * queries and drawing select this object's context first, because ImGui works on one current
 * context at a time.
 */
#include "engine/devgui/DevGui.h"

#include "engine/core/Log.h"
#include "engine/devgui/IDevGuiHost.h"
#include "engine/platform/SdlEventPump.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

namespace Engine {

DevGui::DevGui(IDevGuiHost* host, SdlEventPump* events, Vector2 headlessSize)
    : _hosted(host && host->SdlWindow()), _events(events), _headlessSize(headlessSize) {
    IMGUI_CHECKVERSION();
    ImGuiContext* context = ImGui::CreateContext();
    _context = context;
    ImGuiIO& io = ImGui::GetIO();
    // No imgui.ini next to the game: panel layout is not worth a file.
    io.IniFilename = nullptr;
    ImGui::StyleColorsDark();
    if (!_hosted) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the font atlas, which no renderer backend does in headless
        // mode.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        return;
    }
    auto* window = static_cast<SDL_Window*>(host->SdlWindow());
    _platformReady = ImGui_ImplSDL2_InitForOpenGL(window, host->GlContext());
    // Keyboard navigation needs the key map the SDL backend fills in.
    if (_platformReady) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // Started only after the SDL backend succeeds. The GLSL version line has to suit the kind of
    // context, GLES or desktop.
    _rendererReady = _platformReady && ImGui_ImplOpenGL3_Init(host->IsGles() ? "#version 300 es" : "#version 330 core");
    if (!_rendererReady) Log::Warning("DevGui: could not start Dear ImGui on this window; developer panels are off");
    if (_platformReady && _events)
        _subscription = _events->Subscribe([this](const SDL_Event& event) {
            ImGui::SetCurrentContext(static_cast<ImGuiContext*>(_context));
            ImGui_ImplSDL2_ProcessEvent(&event);
        });
}

DevGui::~DevGui() {
    // The hook runs while the context and panels still exist. Events are cut off next, since their
    // handler uses this object, and the backends shut down in reverse order of starting, before
    // the context that holds their state is destroyed.
    if (_onDestroy) _onDestroy();
    _subscription.Release();
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(_context));
    if (_rendererReady) ImGui_ImplOpenGL3_Shutdown();
    if (_platformReady) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(static_cast<ImGuiContext*>(_context));
}

int DevGui::AddPanel(std::string name, std::function<void()> draw) {
    _panels.push_back({_nextId, std::move(name), std::move(draw)});
    // Ids are not reused, so removing a stale one does nothing.
    return _nextId++;
}

int DevGui::AddOverlay(std::string name, std::function<void()> draw) {
    // The final true sets bare, so DrawFrame calls draw without a window around it.
    _panels.push_back({_nextId, std::move(name), std::move(draw), true});
    return _nextId++;
}

void DevGui::MakeCurrent() const { ImGui::SetCurrentContext(static_cast<ImGuiContext*>(_context)); }

void DevGui::RemovePanel(int id) {
    std::erase_if(_panels, [id](const Panel& p) { return p.id == id; });
}

bool DevGui::WantsPointer() const {
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(_context));
    // A hidden GUI claims no input, even if ImGui's flag is still set from the last visible frame.
    return _visible && ImGui::GetIO().WantCaptureMouse;
}

bool DevGui::WantsKeyboard() const {
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(_context));
    return _visible && ImGui::GetIO().WantCaptureKeyboard;
}

void DevGui::Render(float) {
    if (!_drawnByHost) DrawFrame();
}

void DevGui::DrawFrame() {
    if (!_visible) {
        _lastVertices = 0;
        return;
    }
    // A host window whose backends failed draws nothing, rather than falling into the headless
    // branch below.
    if (_hosted && !_rendererReady) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(_context));
    ImGuiIO& io = ImGui::GetIO();
    if (_rendererReady) {
        ImGui_ImplOpenGL3_NewFrame();
        // The backend made its font texture from the atlas's pixels: the atlas need not keep them.
        io.Fonts->ClearTexData();
        ImGui_ImplSDL2_NewFrame();
    } else {
        io.DisplaySize = ImVec2(_headlessSize.x, _headlessSize.y);
        io.DeltaTime = 1.0f / 60.0f;
        // No renderer builds the font atlas here; panels still lay out against it.
        if (!io.Fonts->IsBuilt()) {
            unsigned char* pixels = nullptr;
            int width = 0, height = 0;
            io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
        }
    }
    ImGui::NewFrame();
    // Copy: a panel may add or remove panels.
    std::vector<Panel> panels = _panels;
    // A panel removed during this loop is still drawn this frame, and one added waits for the
    // next.
    for (auto& panel : panels) {
        if (panel.bare) {
            panel.draw();
            continue;
        }
        if (ImGui::Begin(panel.name.c_str())) panel.draw();
        // ImGui requires End after every Begin, even when Begin returns false for a collapsed
        // window.
        ImGui::End();
    }
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    _lastVertices = data ? data->TotalVtxCount : 0;
    if (_rendererReady && data) ImGui_ImplOpenGL3_RenderDrawData(data);
}

} // namespace Engine
