#pragma once
// A record that writes and reads itself. Serialize writes a format version as its first byte;
// Deserialize reads it first and then the fields that exist in that version.
namespace Engine {
class BinaryReader;
class BinaryWriter;
} // namespace Engine

namespace Frostmere {

class IBinarySerializable {
public:
    virtual ~IBinarySerializable() = default;
    virtual void Serialize(Engine::BinaryWriter& writer) const = 0;
    virtual void Deserialize(Engine::BinaryReader& reader) = 0;
};

} // namespace Frostmere
