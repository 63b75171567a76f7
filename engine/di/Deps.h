#pragma once
// Constructor injection. A type lists its constructor's parameters once:
//
//     class Foo {
//     public:
//         using Inject = Engine::Deps<IBar&, std::vector<ICheat*>>;
//         Foo(IBar& bar, std::vector<ICheat*> cheats);
//     };
//
// `T&` resolves one registration, `std::vector<T*>` every registration under T, and
// `Engine::Container&` the scope that builds the object.
#include "engine/di/TypeId.h"

#include <type_traits>
#include <vector>

namespace Engine {

class Container;

template <typename... Args>
struct Deps {};

namespace Detail {

template <typename T>
struct Dependency {
    static_assert(sizeof(T) == 0, "An injected parameter must be T& or std::vector<T*>");
};

template <typename T>
struct Dependency<T&> {
    template <typename C>
    static T& Get(C& container) {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, Container>) return container;
        else return container.template Resolve<std::remove_cv_t<T>>();
    }
};

template <typename T>
struct Dependency<std::vector<T*>> {
    template <typename C>
    static std::vector<T*> Get(C& container) {
        return container.template ResolveAll<std::remove_cv_t<T>>();
    }
};

// The one registration a parameter needs; a list of every registration needs none.
template <typename T>
struct Needed {
    static void Add(std::vector<TypeId>&) {}
};
template <typename T>
struct Needed<T&> {
    static void Add(std::vector<TypeId>& out) {
        if constexpr (!std::is_same_v<std::remove_cv_t<T>, Container>) out.push_back(TypeIdOf<std::remove_cv_t<T>>());
    }
};
template <typename... Args>
void AddNeeds(std::vector<TypeId>& out, Deps<Args...>) {
    (Needed<Args>::Add(out), ...);
}

template <typename T, typename = void>
struct HasInject : std::false_type {};
template <typename T>
struct HasInject<T, std::void_t<typename T::Inject>> : std::true_type {};

} // namespace Detail
} // namespace Engine
