#pragma once
// Base of everything that can be destroyed while others still hold a reference to it.
// Each live object owns a slot in a process-wide table; a Ref<T> names (slot, generation)
// and reads as null once the object is gone, so stale references never dangle.
#include <cstdint>
#include <string>

namespace Engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique among live objects; reused only after the generation has moved on.
    std::uint32_t InstanceSlot() const { return _slot; }
    std::uint32_t Generation() const { return _generation; }

    // Destroy asks for destruction at the end of the frame; the object stays usable until then.
    bool IsDestroyRequested() const { return _destroyRequested; }

    // Live object from a handle, or null when it is gone or the handle is empty.
    static Object* FromHandle(std::uint32_t slot, std::uint32_t generation);
    static std::size_t LiveCount();

protected:
    void MarkDestroyRequested() { _destroyRequested = true; }

private:
    std::uint32_t _slot;
    std::uint32_t _generation;
    bool _destroyRequested = false;
};

} // namespace Engine
