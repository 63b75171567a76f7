#include "engine/render/InstanceBuffer.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<std::uint64_t> g_nextBufferId{1};
}

InstanceBuffer::InstanceBuffer() : _id(g_nextBufferId++) {}

void InstanceBuffer::Set(std::vector<Matrix4> matrices, std::vector<Color> colors) {
    _matrices = std::move(matrices);
    _colors = std::move(colors);
    _colors.resize(_matrices.size(), Color());
    ++_version;
}

} // namespace Engine
