#pragma once
// A key for a type that costs one pointer compare: the address of a per-type tag. The type's
// readable name is only worked out when an error needs it.
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Engine {

namespace Detail {
template <typename T>
struct TypeTag {
    static constexpr char tag = 0;
};
} // namespace Detail

struct TypeId {
    const void* key = nullptr;
    const std::type_info* info = nullptr;

    bool operator==(const TypeId& other) const { return key == other.key; }
    // Demangled name, for messages.
    std::string Name() const;
};

template <typename T>
TypeId TypeIdOf() {
    using U = std::remove_cvref_t<T>;
    return TypeId{&Detail::TypeTag<U>::tag, &typeid(U)};
}

// Demangled name of a type_info, for messages.
std::string DemangledName(const std::type_info& info);

} // namespace Engine
