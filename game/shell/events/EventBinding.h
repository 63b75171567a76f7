#pragma once
// The identity of a bus binding: its target object and its method. Listeners make a fresh
// binding every time they register or deregister, so equality must not depend on the callable.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

namespace Frostmere {

namespace Detail {
template <typename T>
struct BindingKindTag {
    static constexpr char tag = 0;
};
} // namespace Detail

struct EventBindingId {
    const void* target = nullptr; // null for free functions
    const void* kind = nullptr;   // the method's type, so equal bytes of different types differ
    std::array<unsigned char, 16> method{};

    bool operator==(const EventBindingId& other) const = default;

    template <typename M>
    static EventBindingId Of(const void* target, M method) {
        static_assert(sizeof(M) <= sizeof(EventBindingId::method), "Method pointer too large for a binding");
        EventBindingId id;
        id.target = target;
        id.kind = &Detail::BindingKindTag<M>::tag;
        std::memcpy(id.method.data(), &method, sizeof(M));
        return id;
    }
};

struct EventBindingIdHash {
    std::size_t operator()(const EventBindingId& id) const noexcept {
        std::uint64_t words[2];
        std::memcpy(words, id.method.data(), sizeof(words));
        std::size_t h = std::hash<const void*>{}(id.target);
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<const void*>{}(id.kind));
        mix(static_cast<std::size_t>(words[0]));
        mix(static_cast<std::size_t>(words[1]));
        return h;
    }
};

} // namespace Frostmere
