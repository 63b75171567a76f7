#pragma once
// An RGBA8 image on the CPU, or a render target the GPU draws into. Like meshes, textures
// are uploaded by the renderer on first use and again when Version() changes.
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

enum class TextureFilter : std::uint8_t { Nearest, Linear };
enum class TextureWrap : std::uint8_t { Repeat, Clamp };

class Texture {
public:
    Texture(int width, int height);
    // A texture cameras can render into; its pixels stay on the GPU.
    static std::shared_ptr<Texture> CreateRenderTarget(int width, int height);
    static std::shared_ptr<Texture> Solid(const Color& colour);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsRenderTarget() const { return _renderTarget; }
    void Resize(int width, int height);

    // RGBA, rows bottom first, as GL reads them.
    std::vector<std::uint8_t>& Pixels() { return _pixels; }
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void Apply() { ++_version; }

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;
    bool mipmaps = true;
    // False: the CPU pixels are dropped once the GPU holds them (fill them and Apply() again to
    // change the texture); reading them back then gives transparent black.
    bool readable = true;
    void ReleasePixels();

    std::uint32_t Version() const { return _version; }
    std::uint64_t Id() const { return _id; }

private:
    bool HasPixel(int x, int y) const;

    int _width;
    int _height;
    bool _renderTarget = false;
    std::vector<std::uint8_t> _pixels;
    std::uint32_t _version = 0;
    std::uint64_t _id;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace Engine
