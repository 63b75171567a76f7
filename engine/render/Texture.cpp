/*
 * Holds texel bytes on the CPU and counts changes, so a GPU copy can be recognised as stale.
 * Writing a pixel does not raise the version; Apply or ApplyRows must follow. ApplyRows gathers a
 * band of rows until MarkUploaded starts a new one, while Apply and Resize ask for the whole
 * texture.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>

namespace Engine {
namespace {
std::atomic<std::uint64_t> g_nextTextureId{1};
// Adding 0.5 rounds to the nearest byte: 0.5 becomes 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
} // namespace

// BytesPerTexel() reads _format, so _format must stay declared before _pixels.
Texture::Texture(int width, int height, TextureFormat format)
    : _width(std::max(width, 1)), _height(std::max(height, 1)), _format(format),
      _pixels(static_cast<std::size_t>(_width) * _height * BytesPerTexel(), 255), _id(g_nextTextureId++) {}

std::shared_ptr<Texture> Texture::CreateRenderTarget(int width, int height) {
    // Starts at 1 x 1 so that no full-size pixel buffer is allocated just to be cleared.
    auto t = std::make_shared<Texture>(1, 1);
    t->_renderTarget = true;
    t->mipmaps = false;
    t->wrap = TextureWrap::Clamp;
    t->_pixels.clear();
    t->_width = std::max(width, 1);
    t->_height = std::max(height, 1);
    return t;
}

std::shared_ptr<Texture> Texture::Solid(const Color& colour) {
    auto t = std::make_shared<Texture>(1, 1);
    t->SetPixel(0, 0, colour);
    t->mipmaps = false;
    return t;
}

void Texture::Resize(int width, int height) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    if (!_renderTarget) _pixels.assign(static_cast<std::size_t>(_width) * _height * BytesPerTexel(), 255);
    ++_version;
    _rowsFrom = NoRows;
}

void Texture::ApplyRows(int first, int last) {
    ++_version;
    // A whole upload is still due and will include these rows.
    if (_rowsFrom == NoRows) return;
    first = std::clamp(first, 0, _height);
    last = std::clamp(last, first, _height);
    // An empty band is replaced, not merged: joining [0, 0) with [5, 8) would give [0, 8). A later
    // [10, 12) widens it to [5, 12).
    if (_rowsFirst >= _rowsLast) {
        _rowsFirst = first;
        _rowsLast = last;
    } else if (first < last) {
        _rowsFirst = std::min(_rowsFirst, first);
        _rowsLast = std::max(_rowsLast, last);
    }
}

void Texture::ReleasePixels() {
    _pixels.clear();
    _pixels.shrink_to_fit();
}

// The size test catches pixels that were released.
bool Texture::HasPixel(int x, int y) const {
    return !_renderTarget && x >= 0 && y >= 0 && x < _width && y < _height &&
           _pixels.size() >= static_cast<std::size_t>(_width) * _height * BytesPerTexel();
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (!HasPixel(x, y)) return;
    auto* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * BytesPerTexel()];
    if (_format == TextureFormat::Coverage8) {
        p[0] = ToByte(c.a);
        return;
    }
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
    if (!HasPixel(x, y)) return {0, 0, 0, 0};
    const auto* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * BytesPerTexel()];
    if (_format == TextureFormat::Coverage8) return {1, 1, 1, p[0] / 255.0f};
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

} // namespace Engine
