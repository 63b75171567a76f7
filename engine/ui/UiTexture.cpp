/*
 * Keeps UI pixels on the CPU with a version number and a short ring of changed row ranges, so a
 * reader can ask what changed since the version it last saw. Sealed textures can give their pixels
 * away and paint them again on demand; external ones hold a handle and no pixels.
 */
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Engine {

namespace {
std::atomic<std::uint32_t> nextTextureId{1};
}

std::shared_ptr<UiTexture> UiTexture::Create(int width, int height, std::string name) {
    std::shared_ptr<UiTexture> t(new UiTexture());
    t->_id = nextTextureId++;
    t->_name = std::move(name);
    t->_width = std::max(width, 1);
    t->_height = std::max(height, 1);
    t->_pixels.assign(static_cast<std::size_t>(t->_width) * t->_height * 4, 0);
    return t;
}

std::shared_ptr<UiTexture> UiTexture::CreateCoverage(int width, int height, std::string name) {
    // Create supplies the id and name; its 1x1 RGBA buffer is replaced below by one byte a texel.
    auto t = Create(1, 1, std::move(name));
    t->_channels = 1;
    t->_width = std::max(width, 1);
    t->_height = std::max(height, 1);
    t->_pixels.assign(static_cast<std::size_t>(t->_width) * t->_height, 0);
    return t;
}

std::shared_ptr<UiTexture> UiTexture::External(std::uint64_t handle, int width, int height, std::string name) {
    std::shared_ptr<UiTexture> t(new UiTexture());
    t->_id = nextTextureId++;
    t->_name = std::move(name);
    t->_width = std::max(width, 1);
    t->_height = std::max(height, 1);
    t->_external = true;
    t->_handle = handle;
    return t;
}

void UiTexture::Resize(int width, int height) {
    if (_external) return;
    const std::size_t texel = static_cast<std::size_t>(_channels);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * texel, 0);
    int rows = std::min(height, _height), cols = std::min(width, _width);
    // Copied row by row because the stride changes with the width.
    for (int y = 0; y < rows; ++y)
        std::copy_n(&_pixels[static_cast<std::size_t>(y) * _width * texel], cols * texel,
                    &pixels[static_cast<std::size_t>(y) * width * texel]);
    _pixels = std::move(pixels);
    _width = width;
    _height = height;
    MarkChanged();
}

std::vector<std::uint8_t> UiTexture::TakePixels() const {
    if (!_paint) return _pixels;
    if (_pixels.empty()) Repaint();
    // Leaves the buffer empty, which is what makes a later Pixels() call repaint.
    return std::exchange(_pixels, {});
}

void UiTexture::Repaint() const {
    _pixels.assign(static_cast<std::size_t>(_width) * _height * _channels, 0);
    // Painting writes the pixels it is handed; the texture is the same one as far as anyone sees.
    _paint(const_cast<UiTexture&>(*this));
}

void UiTexture::MarkRowsChanged(int first, int last) {
    ++_version;
    // The slot is the version modulo 16, so version 18 overwrites the entry of version 2.
    _rowChanges[_version % _rowChanges.size()] = {_version, std::clamp(first, 0, _height), std::clamp(last, 0, _height)};
}

bool UiTexture::ChangedRowsSince(std::uint32_t version, int& first, int& last) const {
    if (version > _version || _version - version > _rowChanges.size()) return false;
    first = _height;
    last = 0;
    for (std::uint32_t v = version + 1; v <= _version; ++v) {
        const RowChange& change = _rowChanges[v % _rowChanges.size()];
        // The counter starts at 1 and the first change records 2, so version 1 has no entry and
        // asking from 0 returns false.
        if (change.version != v) return false;
        if (change.first >= change.last) continue;
        first = std::min(first, change.first);
        last = std::max(last, change.last);
    }
    // Nothing but empty changes gives 0, 0 and still returns true.
    if (first >= last) first = last = 0;
    return true;
}

} // namespace Engine
