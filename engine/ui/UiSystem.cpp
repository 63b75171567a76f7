/*
 * Turns the scene's canvases into sorted draw lists and raycast targets, and runs a frame's input
 * against them. EarlyUpdate reads the screen size, pointers and keys, LateUpdate lays out the
 * canvases and rebuilds the lists, and Render hands these to the backend. Layout goes down the
 * tree for rectangles, then once per axis up for sizes and down for placement; Build then walks
 * each canvas in drawing order. With layout on demand and nothing drawing, the work is only marked
 * pending, and a raycast or a request for the lists does it later.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiGlBackend.h"
#include "engine/ui/UiTexture.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/IPointerSource.h"
#include "engine/ui/IUiRenderBackend.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/SpriteAtlas.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <numeric>

namespace Engine {

namespace {

struct LayoutContext {
    Vector2 screen;
    Rect safeArea;
    float scale;
};

// Places the parent before its children, since each child is computed from the parent's local
// rectangle. A node without a RectTransform ends the walk for its whole subtree.
void ComputeRects(GameObject& node, const Rect& parentRect, const LayoutContext& ctx, bool isRoot) {
    auto* rect = RectTransform::Of(node);
    if (!rect) return;
    const auto& parts = rect->GetParts();
    // A root's rectangle is already set by LayoutCanvas. For the others the safe area is applied
    // before ComputeRect, so that the result includes it.
    if (!isRoot) {
        if (auto* safe = parts.safeArea; safe && safe->IsActiveAndEnabled()) safe->Apply(ctx.screen, ctx.safeArea);
        rect->ComputeRect(parentRect);
    }
    if (parts.canvas) parts.canvas->SetScaleFactor(ctx.scale);
    for (auto& child : node.Children())
        if (child->ActiveInHierarchy()) ComputeRects(*child, rect->LocalRect(), ctx, false);
}

// Works from the leaves up, so a layout element that sums its children finds their sizes for this
// axis ready.
void CalculateInputs(GameObject& node, int axis) {
    auto* rect = RectTransform::Of(node);
    if (!rect) return;
    for (auto& child : node.Children())
        if (child->ActiveInHierarchy()) CalculateInputs(*child, axis);
    float values[3] = {0, 0, 0};
    // Minimum, preferred and flexible are settled separately: the highest priority wins, equals
    // take the larger value, and a negative value has no say. Preferred sizes 80 and 120 at
    // priority 1 give 120; a third of 50 at priority 2 makes it 50, while -1 there leaves 120.
    int priorities[3] = {INT_MIN, INT_MIN, INT_MIN};
    for (auto [c, element] : rect->GetParts().layoutElements) {
        if (!c->IsActiveAndEnabled()) continue;
        element->CalculateLayoutInput(axis);
        float v[3] = {element->MinSize(axis), element->PreferredSize(axis), element->FlexibleSize(axis)};
        int priority = element->LayoutPriority();
        for (int k = 0; k < 3; ++k) {
            if (v[k] < 0) continue;
            if (priority > priorities[k]) {
                values[k] = v[k];
                priorities[k] = priority;
            } else if (priority == priorities[k]) {
                values[k] = std::max(values[k], v[k]);
            }
        }
    }
    auto& sizes = rect->MutableLayout(axis);
    sizes.min = values[0];
    // Preferred is never below the minimum, whichever elements the two came from.
    sizes.preferred = std::max(values[0], values[1]);
    sizes.flexible = values[2];
}

// Controllers that size their own node run first, then the node's rectangle is computed from what
// they set, and only then do those that place children run, as they need the final rectangle. A
// null parentRect marks a canvas root, whose rectangle stays as it is.
void SetLayouts(GameObject& node, const Rect* parentRect, int axis) {
    auto* rect = RectTransform::Of(node);
    if (!rect) return;
    const auto& controllers = rect->GetParts().layoutControllers;
    for (auto [c, controller] : controllers)
        if (c->IsActiveAndEnabled() && controller->ControlsSelf()) controller->SetLayout(axis);
    if (parentRect) rect->ComputeRect(*parentRect);
    for (auto [c, controller] : controllers)
        if (c->IsActiveAndEnabled() && !controller->ControlsSelf()) controller->SetLayout(axis);
    for (auto& child : node.Children())
        if (child->ActiveInHierarchy()) SetLayouts(*child, &rect->LocalRect(), axis);
}

// What a node passes down to its children. It is handed on by value, so a change made for one
// branch doesn't leak into its siblings; stencil is the number of masks around the node.
struct VisitState {
    float alpha = 1;
    bool blocks = true;
    bool clipped = false;
    Rect clip{};
    int stencil = 0;
    bool quadClipped = false;
    std::array<Vector2, 4> quad{};
};

// Only plain draws may join: merging stencil steps could move them past the content they enclose.
// Clip values are compared only when clipping is on, since they mean nothing otherwise.
bool SameBatch(const UiDrawCommand& a, const UiDrawCommand& b) {
    return a.kind == UiDrawCommand::Kind::Draw && b.kind == UiDrawCommand::Kind::Draw && a.texture == b.texture &&
           a.clipEnabled == b.clipEnabled && (!a.clipEnabled || a.clip == b.clip) && a.stencilRef == b.stencilRef &&
           a.writeColor == b.writeColor && a.quadClipEnabled == b.quadClipEnabled &&
           (!a.quadClipEnabled || a.quadClip == b.quadClip) && a.occlusion == b.occlusion;
}

// A mask turned away from the screen's axes clips to its own corners, not to their bounding box.
bool IsTurned(const std::array<Vector2, 4>& corners) {
    // On an upright rectangle corners 0 and 1 share their x, and 1 and 2 their y. The tolerance of
    // 0.01 absorbs rounding in the transform.
    return std::abs(corners[0].x - corners[1].x) > 0.01f || std::abs(corners[1].y - corners[2].y) > 0.01f;
}

} // namespace

// Walks one canvas and fills the lists of the system. Lists are addressed by index and not held by
// reference, because a nested canvas can make NewList grow the vector and move them.
struct UiSystem::Build {
    UiSystem& system;
    float scale;
    bool meshes; // false: depths and raycast targets only, for a frame nobody sees

    // Copies a mesh into the list in screen space and adds a command for each part, or lengthens
    // the last command where it can.
    void Append(UiDrawList& list, const UiMesh& mesh, const Matrix4& m, const VisitState& st, UiDrawCommand::Kind kind,
                bool writeColor, int stencilRef, const UiOcclusion* occlusion = nullptr) {
        auto base = static_cast<std::uint32_t>(list.vertices.size());
        if (occlusion && !mesh.Extra().empty()) {
            // The extra array runs parallel to the vertices but is filled only when needed. With 8
            // vertices already in the list and no extras, it is padded to 8 before this mesh adds
            // its own.
            list.extra.resize(base, Vector2(0, 0));
            for (std::size_t i = 0; i < mesh.Vertices().size(); ++i)
                list.extra.push_back(i < mesh.Extra().size() ? mesh.Extra()[i] : Vector2(0, 0));
        }
        // The vertex is a copy: the mesh belongs to its graphic and must stay in local space with
        // its own alpha.
        for (UiDrawVertex v : mesh.Vertices()) {
            v.position = Vector2(m * Vector4(v.position, 0, 1));
            // Adding 0.5 rounds to the nearest: alpha 255 in a group at 0.5 gives 128.
            v.color.a = static_cast<std::uint8_t>(v.color.a * st.alpha + 0.5f);
            list.vertices.push_back(v);
        }
        for (const UiMesh::Part& part : mesh.Parts()) {
            UiDrawCommand cmd;
            cmd.kind = kind;
            cmd.texture = part.texture;
            cmd.indexOffset = static_cast<std::uint32_t>(list.indices.size());
            cmd.indexCount = part.indexCount;
            cmd.clipEnabled = st.clipped;
            cmd.clip = st.clip;
            cmd.stencilRef = stencilRef;
            cmd.writeColor = writeColor;
            cmd.quadClipEnabled = st.quadClipped;
            cmd.quadClip = st.quad;
            if (occlusion) cmd.occlusion = *occlusion;
            for (std::uint32_t i = 0; i < part.indexCount; ++i)
                list.indices.push_back(base + mesh.Indices()[part.indexStart + i]);
            // Joining also needs the index ranges to touch, because one command can only describe
            // a single run of indices.
            if (!list.commands.empty() && SameBatch(list.commands.back(), cmd) &&
                list.commands.back().indexOffset + list.commands.back().indexCount == cmd.indexOffset)
                list.commands.back().indexCount += cmd.indexCount;
            else list.commands.push_back(cmd);
        }
    }

    // The node's own graphics go in before its children, so children draw on top. State is passed
    // by value, but depth by reference, so the count runs on through the whole canvas.
    void Visit(GameObject& node, VisitState st, std::size_t list, int& depth, bool isCanvasRoot) {
        auto* rect = RectTransform::Of(node);
        if (!rect) return;
        const auto& parts = rect->GetParts();
        if (!isCanvasRoot) {
            if (auto* canvas = parts.canvas; canvas && canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) {
                // A nested canvas with its own sorting draws into a list of its own.
                std::size_t index = system.NewList(*canvas);
                // The nested canvas leaves the masks and clips around it but keeps the alpha and
                // raycast blocking of its parent groups. Its depths start again at 0.
                VisitState nested = st;
                nested.clipped = false;
                nested.stencil = 0;
                nested.quadClipped = false;
                int nestedDepth = 0;
                // Passing true for isCanvasRoot keeps the call from taking this branch again for
                // the same node.
                Visit(node, nested, index, nestedDepth, true);
                return;
            }
        }
        if (auto* group = parts.group; group && group->IsActiveAndEnabled()) {
            // Group alphas multiply: 0.5 inside 0.5 gives 0.25. A group that ignores its parents
            // starts again from its own value, for blocking too.
            st.alpha = group->IgnoreParentGroups() ? group->Alpha() : st.alpha * group->Alpha();
            st.blocks = group->IgnoreParentGroups() ? group->BlocksRaycasts() : st.blocks && group->BlocksRaycasts();
        }
        const Matrix4& m = node.GetTransform().LocalToWorld();
        const Rect worldRect = rect->WorldRect();
        Mask* mask = parts.mask;
        if (mask && !mask->IsActiveAndEnabled()) mask = nullptr;
        Graphic* maskGraphic = nullptr;
        int childStencil = st.stencil;
        for (Graphic* g : parts.graphics) {
            if (!g->IsActiveAndEnabled()) continue;
            // Hidden and culled graphics take a number as well, so depths don't shift when
            // something scrolls out of the clip.
            g->SetDepth(depth++);
            bool visible = !st.clipped || st.clip.Overlaps(worldRect);
            // The first active graphic of a masked node gives the mask its shape; further ones on
            // that node draw as ordinary content at the outer level. The shape is added even when
            // it is culled, so that the decrement after the children has its match.
            if (mask && !maskGraphic) {
                maskGraphic = g;
                childStencil = st.stencil + 1;
                if (meshes)
                    Append(system._lists[list], g->Mesh(scale), m, st, UiDrawCommand::Kind::StencilIncrement,
                           mask->ShowMaskGraphic(), childStencil);
            } else if (meshes && visible && st.alpha > 0) {
                // Culled or fully transparent graphics don't reach this call, so their meshes
                // aren't asked for.
                const UiMesh& mesh = g->Mesh(scale);
                if (!mesh.Empty()) {
                    Append(system._lists[list], mesh, m, st, UiDrawCommand::Kind::Draw, true, st.stencil, g->Occlusion());
                    ++system._drawnGraphics;
                }
            }
            // Alpha plays no part here: a graphic at alpha 0 still takes taps unless a group stops
            // blocking or the clip hides it.
            if (g->RaycastTarget() && st.blocks && visible)
                system._targets[list].push_back({Ref<Graphic>(g), st.clip, st.clipped});
        }
        VisitState child = st;
        // Only the children see the new level and clip; the node's own graphics were added with
        // the outer state.
        child.stencil = childStencil;
        if (maskGraphic) {
            child.clip = st.clipped ? st.clip.Intersect(worldRect) : worldRect;
            child.clipped = true;
            // The stencil cuts the exact shape; the rectangle keeps raycasts and culling inside.
            if (const auto corners = rect->WorldCorners(); IsTurned(corners)) {
                child.quadClipped = true;
                child.quad = corners;
            }
        }
        // Clips by rectangle alone, without a stencil level. Nested clips intersect, so a child
        // can never show outside an outer one.
        if (auto* rectMask = parts.rectMask; rectMask && rectMask->IsActiveAndEnabled()) {
            child.clip = st.clipped ? st.clip.Intersect(worldRect) : worldRect;
            child.clipped = true;
        }
        for (auto& c : node.Children())
            if (c->ActiveInHierarchy()) Visit(*c, child, list, depth, false);
        // The same shape lowers the stencil again after the last child, so the siblings that
        // follow meet the level they expect. It writes no colour, or the mask's graphic would
        // cover its children.
        if (maskGraphic && meshes)
            Append(system._lists[list], maskGraphic->Mesh(scale), m, st, UiDrawCommand::Kind::StencilDecrement, false,
                   childStencil);
    }
};

// Pointer events find their targets through this callback, which holds a pointer to this system.
UiSystem::UiSystem(Engine::Runtime& runtime) : _runtime(&runtime), _events([this](Vector2 p) { return Raycast(p); }) {}

UiSystem::~UiSystem() = default;

void UiSystem::SetScreen(Vector2 size, Rect safeArea) {
    // At least 1 by 1, whatever the caller passes.
    _screen = glm::max(size, Vector2(1, 1));
    _safeArea = safeArea;
}

void UiSystem::AdoptBackend(std::unique_ptr<IUiRenderBackend> backend) {
    _ownedBackend = std::move(backend);
    _backend = _ownedBackend.get();
}

void UiSystem::AdoptPointerSource(std::unique_ptr<IPointerSource> source) {
    _ownedPointers = std::move(source);
    _pointers = _ownedPointers.get();
}

void UiSystem::SetResources(std::shared_ptr<Font> font, std::unique_ptr<SpriteAtlas> icons) {
    _font = std::move(font);
    _icons = std::move(icons);
}

namespace {
// Adds the time until it goes out of scope to a counter.
struct Stopwatch {
    double& total;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~Stopwatch() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
};
} // namespace

void UiSystem::LateUpdate() {
    Stopwatch watch{_frameSeconds};
    const bool drawing = _backend && _backend->IsDrawing();
    // Nobody sees this frame, so the layout waits until RaycastGraphic or EnsureMeshes needs it.
    if (_layoutOnDemand && !drawing) {
        _layoutPending = true;
        return;
    }
    Rebuild(true, drawing);
}

// Still means nothing to report since the last sample: no move, no scroll, no button held. The
// frame of a release doesn't count as still, because the last sample was pressed, so the release
// gets through. Each call stores the sample, so it should run once per sample.
bool UiSystem::StillMouse(const PointerSample& sample) {
    const bool still = _mouseSeen && !sample.pressed && !_lastMouse.pressed && sample.position == _lastMouse.position &&
                       sample.scrollDelta == Vector2(0, 0);
    _lastMouse = sample;
    _mouseSeen = true;
    return still;
}

void UiSystem::EarlyUpdate() {
    // The counter adds up this call, LateUpdate, Render and its meshes; the total is closed here
    // at the start of the next frame.
    _lastFrameSeconds = _frameSeconds;
    _frameSeconds = 0;
    Stopwatch watch{_frameSeconds};
    if (_screenSource) {
        Vector2 size = _screenSource();
        // A size with a zero side is ignored and the last good one kept.
        if (size.x > 0 && size.y > 0 && size != _screen) SetScreen(size, _safeArea);
    }
    if (!_pointers) return;
    _samples.clear();
    _pointers->ReadPointers(_samples);
    // Processing a pointer can raycast, and a raycast runs a pending layout. Dropping samples of a
    // mouse at rest spares that work in frames that aren't drawn.
    if (_layoutOnDemand && !(_backend && _backend->IsDrawing()))
        std::erase_if(_samples, [this](const PointerSample& p) { return p.id < 0 && StillMouse(p); });
    // Presses hide the ring before the keys are handled, so a key read in the same frame can bring
    // it back.
    for (const PointerSample& sample : _samples)
        if (sample.pressed) _navigator.PointerPressed();
    _events.Process(_samples, _runtime->GetTime().UnscaledSeconds());
    _navigation.clear();
    _pointers->ReadNavigation(_navigation);
    for (const NavigationInput& input : _navigation) _navigator.Handle(input);
    _navigator.Update();
}

void UiSystem::Render(float) {
    if (!_backend || !_backend->IsDrawing()) return;
    Stopwatch watch{_frameSeconds};
    // The lists may still be pending, for example after LayoutSubtree; they must be complete
    // before the loop draws them in sorted order.
    EnsureMeshes();
    _backend->BeginFrame(_screen);
    for (std::size_t i = 0; i < _listCount; ++i) _backend->Draw(_lists[i]);
    _backend->EndFrame();
}

// Sets the root from the screen, gives the tree a first set of rectangles, then settles sizes one
// axis at a time.
void UiSystem::LayoutCanvas(Canvas& canvas) {
    GameObject& root = canvas.GetGameObject();
    auto* rect = RectTransform::Of(root);
    if (!rect) return;
    auto* scaler = rect->GetParts().scaler;
    float scale = scaler && scaler->IsActiveAndEnabled() ? scaler->ScaleFactorFor(_screen) : 1.0f;
    canvas.SetScaleFactor(scale);
    // The size is in canvas units and the position in pixels: 1920 by 1080 at scale 2 is 960 by
    // 540 units, and a pivot of 0.5, 0.5 lies at pixel 960, 540.
    rect->SetRootRect(_screen / scale, _screen * rect->Pivot(), scale);
    LayoutContext ctx{_screen, _safeArea, scale};
    ComputeRects(root, rect->LocalRect(), ctx, true);
    // The first axis is measured and applied before the second is measured, so a height may depend
    // on the final width. Swapping the loops would measure against old sizes.
    for (int axis = 0; axis < 2; ++axis) {
        CalculateInputs(root, axis);
        SetLayouts(root, nullptr, axis);
    }
}

// Lays out one branch without touching the rest of its canvas. An inactive branch is left alone,
// and a branch without a parent rectangle is treated as a root and keeps its own.
void UiSystem::LayoutSubtree(RectTransform& rect) {
    GameObject& root = rect.GetGameObject();
    if (!root.ActiveInHierarchy()) return;
    const Canvas* canvas = root.GetComponentInParent<Canvas>();
    LayoutContext ctx{_screen, _safeArea, canvas ? canvas->ScaleFactor() : 1.0f};
    // The parent keeps the rectangle it was given at the last layout; the subtree is placed in it.
    const RectTransform* parent = root.Parent() ? RectTransform::Of(*root.Parent()) : nullptr;
    const Rect frame = parent ? parent->LocalRect() : rect.LocalRect();
    ComputeRects(root, frame, ctx, parent == nullptr);
    for (int axis = 0; axis < 2; ++axis) {
        CalculateInputs(root, axis);
        SetLayouts(root, parent ? &frame : nullptr, axis);
    }
    // The vertices in the lists show the old places now; EnsureMeshes rebuilds them without a
    // second layout.
    _meshesPending = true;
}

// Takes the next slot, reusing the buffers of an earlier rebuild. Lists and targets grow together
// and share an index, and only the first _listCount slots belong to the current frame.
std::size_t UiSystem::NewList(Canvas& canvas) {
    if (_listCount == _lists.size()) {
        _lists.emplace_back();
        _targets.emplace_back();
    }
    UiDrawList& list = _lists[_listCount];
    list.Clear();
    list.layer = canvas.Layer();
    list.sortOrder = canvas.SortOrder();
    list.screenSize = _screen;
    _targets[_listCount].clear();
    return _listCount++;
}

void UiSystem::Refresh() {
    // Nothing drawn: the rectangles and raycast targets now, the meshes once the lists are asked for.
    Rebuild(true, !_layoutOnDemand || (_backend && _backend->IsDrawing()));
}

void UiSystem::EnsureMeshes() const {
    // The lists are a cache of the scene; filling them in does not change what the UI shows.
    if (_layoutPending) const_cast<UiSystem*>(this)->Rebuild(true, true);
    else if (_meshesPending) const_cast<UiSystem*>(this)->Rebuild(false, true);
}

// Collects the root canvases of the loaded scenes afresh. Without layout the rectangles and scale
// factors of the last layout are used; without meshes only depths and raycast targets are brought
// up to date.
void UiSystem::Rebuild(bool layout, bool meshes) {
    // Cleared before the work, so a raycast made during the rebuild doesn't start another one.
    if (layout) _layoutPending = false;
    _listCount = 0;
    _drawnGraphics = 0;
    SceneManager& scenes = _runtime->Scenes();
    for (std::size_t s = 0; s < scenes.SceneCount(); ++s) {
        Scene& scene = scenes.SceneAt(s);
        if (!scene.IsLoaded()) continue;
        for (auto& root : scene.RootObjects()) {
            if (!root->ActiveInHierarchy()) continue;
            // A canvas root has a rectangle; its parts are cached, so this asks no component its type.
            auto* rect = RectTransform::Of(*root);
            Canvas* canvas = rect ? rect->GetParts().canvas : nullptr;
            if (!canvas || !canvas->IsActiveAndEnabled()) continue;
            if (layout) LayoutCanvas(*canvas);
            std::size_t index = NewList(*canvas);
            Build build{*this, canvas->ScaleFactor(), meshes};
            int depth = 0;
            build.Visit(*root, VisitState{}, index, depth, true);
        }
    }
    _meshesPending = !meshes;
    // The ring is added after sorting, so it ends up last and draws on top without taking part in
    // the sort.
    SortLists();
    if (meshes) AppendFocusRing();
}

// Puts the ring in a list of its own. That list gets no raycast targets, so taps go through to the
// control below.
void UiSystem::AppendFocusRing() {
    GameObject* focus = _navigator.VisibleFocus();
    auto* rect = focus ? RectTransform::Of(*focus) : nullptr;
    if (!rect) return;
    if (_listCount == _lists.size()) {
        _lists.emplace_back();
        _targets.emplace_back();
    }
    UiDrawList& list = _lists[_listCount];
    list.Clear();
    list.layer = INT_MAX;
    list.sortOrder = INT_MAX;
    list.screenSize = _screen;
    _targets[_listCount].clear();
    ++_listCount;
    // A gold band inside a dark edge reads on snow, on panels and on the dark pills.
    auto frame = [&list](Rect r, float width, Color color) {
        const Color32 c = Color32::From(color);
        // Bottom, top, left and right. The upright sides are shorter by two widths so that the
        // corners aren't covered twice, which would show in a colour that isn't opaque.
        const Rect sides[] = {{r.x, r.y, r.width, width},
                              {r.x, r.YMax() - width, r.width, width},
                              {r.x, r.y + width, width, r.height - 2 * width},
                              {r.XMax() - width, r.y + width, width, r.height - 2 * width}};
        for (const Rect& q : sides) {
            const auto base = static_cast<std::uint32_t>(list.vertices.size());
            for (Vector2 p : {q.Min(), Vector2(q.XMax(), q.y), q.Max(), Vector2(q.x, q.YMax())})
                list.vertices.push_back({p, {0, 0}, c});
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(base + i);
        }
    };
    const Rect r = rect->WorldRect();
    // The dark frame covers 10 to 7 pixels outside the control and the gold one 7 to 2, so they
    // touch without overlapping and leave a gap of 2.
    frame({r.x - 10, r.y - 10, r.width + 20, r.height + 20}, 3, {0.10f, 0.14f, 0.24f, 0.9f});
    frame({r.x - 7, r.y - 7, r.width + 14, r.height + 14}, 5, {1.0f, 0.84f, 0.22f, 1});
    UiDrawCommand cmd;
    // One command draws both frames: 2 frames of 4 sides with 6 indices each make 48.
    cmd.indexCount = static_cast<std::uint32_t>(list.indices.size());
    list.commands.push_back(cmd);
}

void UiSystem::SortLists() {
    // Drawing order: layer, then sort order, then the order the canvases were found in.
    auto before = [&](std::size_t a, std::size_t b) {
        if (_lists[a].layer != _lists[b].layer) return _lists[a].layer < _lists[b].layer;
        return _lists[a].sortOrder < _lists[b].sortOrder;
    };
    // Sorts positions first and moves the lists afterwards. Layers 5, 0, 0 give the order 1, 2, 0:
    // the two equal ones keep their turn.
    _order.resize(_listCount);
    std::iota(_order.begin(), _order.end(), 0);
    // Insertion sort: a handful of lists, stable, and no buffer to allocate.
    for (std::size_t i = 1; i < _listCount; ++i)
        for (std::size_t j = i; j > 0 && before(_order[j], _order[j - 1]); --j) std::swap(_order[j], _order[j - 1]);
    bool inOrder = true;
    for (std::size_t i = 0; i < _listCount; ++i) inOrder = inOrder && _order[i] == i;
    if (inOrder) return;
    // Swapped, not copied, so every list keeps its buffers for the next frame.
    _sortedLists.resize(_lists.size());
    _sortedTargets.resize(_targets.size());
    for (std::size_t k = 0; k < _listCount; ++k) {
        // Targets move with their lists, since a raycast uses one index to mean both.
        std::swap(_sortedLists[k], _lists[_order[k]]);
        std::swap(_sortedTargets[k], _targets[_order[k]]);
    }
    // The unused slots go across too, so their buffers are still in _lists after the swap below.
    for (std::size_t i = _listCount; i < _lists.size(); ++i) {
        std::swap(_sortedLists[i], _lists[i]);
        std::swap(_sortedTargets[i], _targets[i]);
    }
    _lists.swap(_sortedLists);
    _targets.swap(_sortedTargets);
}

// Searches from the last list and the last target back, the reverse of drawing order, so the first
// hit is the topmost graphic.
Graphic* UiSystem::RaycastGraphic(Vector2 point) const {
    // A pending layout runs now, without meshes, as hits need only rectangles and targets.
    if (_layoutPending) const_cast<UiSystem*>(this)->Rebuild(true, false);
    for (std::size_t l = _listCount; l-- > 0;) {
        const auto& targets = _targets[l];
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
            Graphic* g = it->graphic.Get();
            // The targets date from the last rebuild, so a graphic destroyed or switched off since
            // then is passed over here.
            if (!g || !g->IsActiveAndEnabled() || !g->RaycastTarget()) continue;
            if (it->clipped && !it->clip.Contains(point)) continue;
            auto* rect = g->GetRectTransform();
            // The point goes into the graphic's own space, so a turned or scaled graphic is tested
            // by its real shape.
            if (rect && g->HitTest(rect->WorldToLocal(point))) return g;
        }
    }
    return nullptr;
}

GameObject* UiSystem::Raycast(Vector2 point) const {
    Graphic* g = RaycastGraphic(point);
    return g ? &g->GetGameObject() : nullptr;
}

std::shared_ptr<UiTexture> UiSystem::WrapRenderTexture(std::shared_ptr<Texture> texture) {
    // Only the GL backend can wrap a texture; with another backend, or none, the result is null
    // and the caller must handle it.
    auto* gl = dynamic_cast<UiGlBackend*>(_backend ? _backend : _ownedBackend.get());
    return gl ? gl->Wrap(std::move(texture)) : nullptr;
}

} // namespace Engine
