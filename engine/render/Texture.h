#pragma once
// An RGBA8 image on the CPU (or one coverage byte a texel, read as white with that alpha), or a
// render target the GPU draws into. Like meshes, textures
// are uploaded by the renderer on first use and again when Version() changes.
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

enum class TextureFilter : std::uint8_t { Nearest, Linear };
enum class TextureWrap : std::uint8_t { Repeat, Clamp };
enum class TextureFormat : std::uint8_t { Rgba8, Coverage8 };

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::Rgba8);
    // A texture cameras can render into; its pixels stay on the GPU.
    static std::shared_ptr<Texture> CreateRenderTarget(int width, int height);
    static std::shared_ptr<Texture> Solid(const Color& colour);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsRenderTarget() const { return _renderTarget; }
    TextureFormat Format() const { return _format; }
    int BytesPerTexel() const { return _format == TextureFormat::Coverage8 ? 1 : 4; }
    void Resize(int width, int height);

    // RGBA (or coverage), rows bottom first, as GL reads them.
    std::vector<std::uint8_t>& Pixels() { return _pixels; }
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void Apply() {
        ++_version;
        _rowsFrom = NoRows;
    }
    // Only rows [first, last) changed: a GPU copy made at the version before takes just those.
    // The pixels must be kept (readable) for it.
    void ApplyRows(int first, int last);
    // The band of rows changed since RowsFrom(); the whole texture when RowsFrom() is NoRows.
    static constexpr std::uint32_t NoRows = ~0u;
    std::uint32_t RowsFrom() const { return _rowsFrom; }
    int RowsFirst() const { return _rowsFirst; }
    int RowsLast() const { return _rowsLast; }
    void MarkUploaded() { _rowsFrom = _version, _rowsFirst = _rowsLast = 0; }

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
    TextureFormat _format;
    std::vector<std::uint8_t> _pixels;
    std::uint32_t _version = 0;
    std::uint32_t _rowsFrom = NoRows;
    int _rowsFirst = 0, _rowsLast = 0;
    std::uint64_t _id;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace Engine
