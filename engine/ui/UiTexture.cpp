#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <atomic>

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
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    int rows = std::min(height, _height), cols = std::min(width, _width);
    for (int y = 0; y < rows; ++y)
        std::copy_n(&_pixels[static_cast<std::size_t>(y) * _width * 4], cols * 4,
                    &pixels[static_cast<std::size_t>(y) * width * 4]);
    _pixels = std::move(pixels);
    _width = width;
    _height = height;
    MarkChanged();
}

} // namespace Engine
