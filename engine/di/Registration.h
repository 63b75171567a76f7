#pragma once
// One registration as the container keeps it, with its type erased. Built by ContainerBuilder.
#include "engine/core/Ref.h"
#include "engine/di/TypeId.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

class Container;
class IInjectable;

enum class Lifetime : std::uint8_t {
    Single,    // one instance per scope that registers it, made on first resolution
    Transient, // a new instance for every consumer, owned by the scope that resolved it
    Instance,  // an existing object handed over with RegisterInstance
};

namespace Detail {

struct KeyBinding {
    TypeId key;
    void* (*cast)(void*); // concrete pointer to the key's pointer
};

struct Registration {
    Lifetime lifetime = Lifetime::Single;
    TypeId type;
    std::function<void*(Container&)> create; // Single and Transient
    void (*destroy)(void*) = nullptr;        // what the scope calls on what it owns
    void* instance = nullptr;                // the Single once made; the Instance
    bool ownsInstance = false;               // an Instance handed over as unique_ptr
    IInjectable* (*asInjectable)(void*) = nullptr;
    bool tracksLiveness = false;             // scene objects: refuse them once destroyed
    Ref<Object> liveness;
    std::vector<KeyBinding> keys;
    // What the made object resolves (its `Inject` list, or what a factory declared with Needs):
    // the scope checks when it is built that each is registered.
    std::vector<TypeId> needs;
};

template <typename From, typename To>
void* CastTo(void* p) {
    return static_cast<To*>(static_cast<From*>(p));
}

template <typename T>
void DeleteAs(void* p) {
    delete static_cast<T*>(p);
}

} // namespace Detail
} // namespace Engine
