#pragma once
// A generational handle to an Object: reads as null once the object has been destroyed.
#include "engine/core/Object.h"

#include <type_traits>

namespace Engine {

template <typename T>
class Ref {
    static_assert(std::is_base_of_v<Object, T> || std::is_same_v<Object, T>, "Ref<T> needs an Object type");

public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            _slot = object->InstanceSlot();
            _generation = object->Generation();
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(Object::FromHandle(_slot, _generation)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Identity, not liveness: two handles to the same (possibly dead) object are equal.
    bool operator==(const Ref& other) const { return _slot == other._slot && _generation == other._generation; }
    bool operator==(const T* object) const { return Get() == object; }

    void Reset() { _slot = _generation = 0; }

private:
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

} // namespace Engine
