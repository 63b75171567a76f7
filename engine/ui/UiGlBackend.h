#pragma once
// Draws the UI's draw lists through the renderer's screen-space UI batches: textures are
// mirrored into renderer textures (again when their version moves), clip rectangles are
// applied on the CPU, and y is flipped to the renderer's top-left origin. The renderer's
// batches have no stencil, so a stencil mask clips to its rectangle here (the CPU rasteriser
// and a GL backend with a stencil buffer cut the exact shape).
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/IUiRenderBackend.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine {

class UiTexture;

class UiGlBackend final : public IUiRenderBackend {
public:
    explicit UiGlBackend(Renderer& renderer) : _renderer(&renderer) {}

    bool IsDrawing() const override;
    void BeginFrame(Vector2 screenSize) override { _screen = screenSize; }
    void Draw(const UiDrawList& list) override;

    // A UI texture for a RawImage showing a renderer texture (a camera's render target). Such
    // targets hold rows bottom first: give the RawImage SetFlipVertical(true).
    std::shared_ptr<UiTexture> Wrap(TexturePtr texture);
    std::size_t MirroredTextureCount() const { return _mirrors.size(); }

private:
    struct Mirror {
        TexturePtr texture;
        std::uint32_t version = 0;
    };
    TexturePtr TextureFor(const UiTexture* texture);
    void Emit(const UiDrawCommand& cmd, const UiDrawList& list, std::uint32_t first, float height);

    Renderer* _renderer;
    Vector2 _screen{0, 0};
    std::unordered_map<std::uint32_t, Mirror> _mirrors;  // never erased, so the pointer below stays good
    Mirror* _lastMirror = nullptr;
    std::uint32_t _lastMirrorId = 0;
    std::unordered_map<std::uint64_t, TexturePtr> _external;
    std::vector<UiVertex> _triangles; // grows once, then every command reuses it
    std::vector<Vector2> _extra;       // the occluder coordinates of the triangles' corners
};

} // namespace Engine
