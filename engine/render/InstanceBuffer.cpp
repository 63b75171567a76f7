/*
 * Switches a buffer between matrices with colours and plain float records; each setter empties the
 * other layout and raises the version.
 */
#include "engine/render/InstanceBuffer.h"

#include <algorithm>
#include <atomic>

namespace Engine {
namespace {
std::atomic<std::uint64_t> g_nextBufferId{1};
}

InstanceBuffer::InstanceBuffer() : _id(g_nextBufferId++) {}

void InstanceBuffer::Set(std::vector<Matrix4> matrices, std::vector<Color> colors) {
    _matrices = std::move(matrices);
    _colors = std::move(colors);
    // Also cuts a longer colour list, so there is exactly one colour a matrix.
    _colors.resize(_matrices.size(), Color());
    _records.clear();
    _floatsPerRecord = 0;
    _count = _matrices.size();
    ++_version;
}

void InstanceBuffer::SetRecords(std::vector<float> records, int floatsPerRecord) {
    _matrices.clear();
    _colors.clear();
    _floatsPerRecord = std::clamp(floatsPerRecord, 1, 16);
    _count = records.size() / static_cast<std::size_t>(_floatsPerRecord);
    // Drops an incomplete last record: 10 floats at 4 a record leave 2 records and 8 floats.
    records.resize(_count * static_cast<std::size_t>(_floatsPerRecord));
    _records = std::move(records);
    ++_version;
}

} // namespace Engine
