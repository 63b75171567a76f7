#pragma once
// Per-instance data for instanced draws: a matrix and a colour each, or plain records of a few
// floats that a shader reads as its own layout (grass patches). Like meshes, it lives on the
// CPU and the renderer uploads it when Version() changes; one buffer can feed several draws
// (a chunk of grass, a field of props).
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class InstanceBuffer {
public:
    InstanceBuffer();
    // Colours are optional (white); a shorter colour list is padded with white.
    void Set(std::vector<Matrix4> matrices, std::vector<Color> colors = {});
    const std::vector<Matrix4>& Matrices() const { return _matrices; }
    const std::vector<Color>& Colors() const { return _colors; }
    // Records of floatsPerRecord floats (1 to 16), read by the shader from instance attributes
    // 4 onwards, four floats an attribute. Replaces any matrices.
    void SetRecords(std::vector<float> records, int floatsPerRecord);
    const std::vector<float>& Records() const { return _records; }
    // 0 for matrix and colour instances.
    int FloatsPerRecord() const { return _floatsPerRecord; }
    std::size_t Count() const { return _count; }
    std::uint32_t Version() const { return _version; }
    std::uint64_t Id() const { return _id; }

private:
    std::vector<Matrix4> _matrices;
    std::vector<Color> _colors;
    std::vector<float> _records;
    int _floatsPerRecord = 0;
    std::size_t _count = 0;
    std::uint32_t _version = 0;
    std::uint64_t _id;
};

using InstanceBufferPtr = std::shared_ptr<InstanceBuffer>;

// Which run of an instance buffer (and of the mesh's indices) one draw uses, as a producer
// such as a streaming or culling job writes it: five 32-bit values, applied on the CPU.
struct IndirectDrawArgs {
    std::uint32_t indexCount = 0;  // 0: the whole mesh
    std::uint32_t instanceCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t baseVertex = 0;  // kept for the producer's layout; draws use 0 (GLES 3.0 has none)
    std::uint32_t firstInstance = 0;
};

static_assert(sizeof(IndirectDrawArgs) == 20);

} // namespace Engine
