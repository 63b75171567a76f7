#pragma once
// Runs the UI each frame: reads pointers and sends events (early update), lays out every
// canvas and builds its draw list (late update), and hands the lists to the render backend
// (render). Canvases are found on the root objects of every loaded scene. When nothing draws
// (headless, tests) a frame still lays out and finds the raycast targets; the meshes of the
// draw lists are built only when something asks for the lists. Laid out on demand (a headless
// game that nobody watches), a frame lays out nothing until a pointer moves or presses, or
// something asks for a raycast or the lists.
#include "engine/core/ISystem.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiNavigator.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Engine {

class Canvas;
class RectTransform;
class Font;
class SpriteAtlas;

class GameObject;
class IPointerSource;
class IUiRenderBackend;
class Runtime;
class Texture;
class UiTexture;

class UiSystem final : public ISystem {
public:
    explicit UiSystem(Engine::Runtime& runtime);
    ~UiSystem() override;

    int Order() const override { return 100; }
    void EarlyUpdate() override;
    void LateUpdate() override;
    void Render(float interpolation) override;

    // Screen size in pixels and the safe area inside it (y up); an empty safe area is the screen.
    void SetScreen(Vector2 size, Rect safeArea = {});
    Vector2 ScreenSize() const { return _screen; }
    const Rect& SafeAreaRect() const { return _safeArea; }
    // Asked at the start of every frame (the window's size), when set.
    void SetScreenSource(std::function<Vector2()> source) { _screenSource = std::move(source); }
    void SetBackend(IUiRenderBackend* backend) { _backend = backend; }
    void SetPointerSource(IPointerSource* source) { _pointers = source; }
    // The same, owned by the UI system (the installer's choices).
    void AdoptBackend(std::unique_ptr<IUiRenderBackend> backend);
    void AdoptPointerSource(std::unique_ptr<IPointerSource> source);
    // A render texture as the UI can draw it (a preview); null without a GL backend.
    std::shared_ptr<UiTexture> WrapRenderTexture(std::shared_ptr<Texture> texture);

    // The font and icons screens are built with, kept here so that every view finds them.
    void SetResources(std::shared_ptr<Font> font, std::unique_ptr<SpriteAtlas> icons);
    const std::shared_ptr<Font>& DefaultFont() const { return _font; }
    const SpriteAtlas* Icons() const { return _icons.get(); }
    UiEventSystem& Events() { return _events; }
    const UiEventSystem& Events() const { return _events; }
    UiNavigator& Navigation() { return _navigator; }
    Engine::Runtime& Runtime() const { return *_runtime; }

    // CPU seconds of the last whole frame: pointer events, layout and draw lists, drawing.
    double LastFrameSeconds() const { return _lastFrameSeconds; }
    // Lays out every canvas and rebuilds the draw lists now (their meshes when next asked for, while
    // layout is on demand and nothing draws).
    void Refresh();
    // Lay out only when a pointer, a raycast or the draw lists need it, while nothing draws.
    void SetLayoutOnDemand(bool onDemand) { _layoutOnDemand = onDemand; }
    // Lays out one tree (and nothing else), for benchmarks and views that measure.
    void LayoutCanvas(Canvas& canvas);
    // Lays out what lies under one rectangle inside the rectangle it has now; the rest of its
    // canvas stays as it was.
    void LayoutSubtree(RectTransform& rect);
    // Draw lists of the last refresh, in drawing order.
    std::span<const UiDrawList> DrawLists() const {
        EnsureMeshes();
        return {_lists.data(), _listCount};
    }
    // The top-most raycast target under a screen point, honouring canvas groups and masks.
    GameObject* Raycast(Vector2 screenPoint) const;
    Graphic* RaycastGraphic(Vector2 screenPoint) const;
    // Graphics drawn by the last refresh.
    std::size_t DrawnGraphicCount() const {
        EnsureMeshes();
        return _drawnGraphics;
    }

private:
    struct Target {
        Ref<Graphic> graphic;
        Rect clip;
        bool clipped;
    };
    struct Build;
    std::size_t NewList(Canvas& canvas);
    // One pass over every root canvas: layout (optional), then the lists with or without meshes.
    void Rebuild(bool layout, bool meshes);
    void SortLists();
    // The keyboard focus ring, drawn over everything.
    void AppendFocusRing();
    // True when the mouse has not moved, pressed or scrolled since it was last reported.
    bool StillMouse(const PointerSample& sample);
    // Lists whose meshes a frame that drew nothing left out are built on first use.
    void EnsureMeshes() const;

    Engine::Runtime* _runtime;
    UiEventSystem _events;
    UiNavigator _navigator{*this};
    std::vector<NavigationInput> _navigation;
    double _frameSeconds = 0;
    double _lastFrameSeconds = 0;
    IUiRenderBackend* _backend = nullptr;
    IPointerSource* _pointers = nullptr;
    std::unique_ptr<IUiRenderBackend> _ownedBackend;
    std::unique_ptr<IPointerSource> _ownedPointers;
    std::function<Vector2()> _screenSource;
    std::shared_ptr<Font> _font;
    std::unique_ptr<SpriteAtlas> _icons;
    Vector2 _screen{1080, 1920};
    Rect _safeArea{};
    std::vector<UiDrawList> _lists;
    std::vector<std::vector<Target>> _targets; // per list, in draw order
    std::vector<PointerSample> _samples;
    std::size_t _listCount = 0;
    std::size_t _drawnGraphics = 0;
    bool _meshesPending = false;
    bool _layoutOnDemand = false;
    bool _layoutPending = false;
    // The mouse as last reported: on demand, a mouse that sits still asks nothing of the layout.
    PointerSample _lastMouse{};
    bool _mouseSeen = false;
    // Kept between frames so that sorting the lists allocates nothing.
    std::vector<std::size_t> _order;
    std::vector<UiDrawList> _sortedLists;
    std::vector<std::vector<Target>> _sortedTargets;
};

} // namespace Engine
