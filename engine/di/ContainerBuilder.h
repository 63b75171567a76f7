#pragma once
// Collects registrations and builds a Container from them.
//
//     builder.Register<Foo>(Lifetime::Single).As<IFoo, ITickable>().AsSelf();
//     builder.Register<Bar>(Lifetime::Transient, [](Container& c) { return std::make_unique<Bar>(42); });
//     builder.RegisterInstance(gameManager).As<IGameStateTracker>().AsSelf();
//
// A registration with no keys is registered as itself; one with only interfaces cannot be
// resolved as its own type. C++ cannot list a type's interfaces, so the registration names them.
#include "engine/di/Container.h"
#include "engine/di/Deps.h"
#include "engine/di/IInjectable.h"
#include "engine/di/Registration.h"

#include "engine/core/Object.h"

#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Engine {

class IInstaller;

template <typename T>
class RegistrationBuilder {
public:
    explicit RegistrationBuilder(Detail::Registration& registration) : _registration(&registration) {}

    template <typename... Interfaces>
    RegistrationBuilder& As() {
        (AddKey<Interfaces>(), ...);
        return *this;
    }
    RegistrationBuilder& AsSelf() {
        AddKey<T>();
        return *this;
    }
    // What a factory resolves, so that the scope can check it is there when it is built.
    template <typename... Needed>
    RegistrationBuilder& Needs() {
        (_registration->needs.push_back(TypeIdOf<Needed>()), ...);
        return *this;
    }

private:
    template <typename I>
    void AddKey() {
        static_assert(std::is_base_of_v<I, T> || std::is_same_v<I, T>,
                      "A registration can only be keyed by its own type or a base of it");
        const TypeId key = TypeIdOf<I>();
        for (auto& existing : _registration->keys)
            if (existing.key == key) return;
        _registration->keys.push_back({key, &Detail::CastTo<T, I>});
    }

    Detail::Registration* _registration;
};

class ContainerBuilder {
public:
    ContainerBuilder() = default;
    ContainerBuilder(const ContainerBuilder&) = delete;
    ContainerBuilder& operator=(const ContainerBuilder&) = delete;

    // Single or Transient, made from T's `Inject` list or its default constructor.
    template <typename T>
    RegistrationBuilder<T> Register(Lifetime lifetime) {
        auto registration = Register<T>(lifetime, [](Container& container) { return Make<T>(container); });
        if constexpr (Detail::HasInject<T>::value) Detail::AddNeeds(_registrations.back()->needs, typename T::Inject{});
        return registration;
    }
    // Single or Transient, made by a factory `(Container&) -> std::unique_ptr<T>`.
    template <typename T, typename Factory>
    RegistrationBuilder<T> Register(Lifetime lifetime, Factory factory) {
        if (lifetime == Lifetime::Instance)
            throw std::invalid_argument("ContainerBuilder::Register: use RegisterInstance for existing objects");
        auto& r = Add<T>(lifetime);
        r.create = [factory = std::move(factory)](Container& container) -> void* {
            std::unique_ptr<T> made = factory(container);
            if (!made) throw ResolutionException("The factory of " + TypeIdOf<T>().Name() + " returned nothing");
            return made.release();
        };
        r.destroy = &Detail::DeleteAs<T>;
        return RegistrationBuilder<T>(r);
    }
    // An object that lives elsewhere (a scene component, a configuration asset). Scene objects
    // are checked on every resolution: a destroyed one is reported, never handed out.
    template <typename T>
    RegistrationBuilder<T> RegisterInstance(T& object) {
        auto& r = Add<T>(Lifetime::Instance);
        r.instance = &object;
        if constexpr (std::is_base_of_v<Object, T>) {
            r.tracksLiveness = true;
            r.liveness = Ref<Object>(static_cast<Object*>(&object));
        }
        return RegistrationBuilder<T>(r);
    }
    // An object made during configuration that the scope keeps until it ends.
    template <typename T>
    RegistrationBuilder<T> RegisterInstance(std::unique_ptr<T> object) {
        if (!object) throw std::invalid_argument("ContainerBuilder::RegisterInstance: the object is null");
        auto& r = Add<T>(Lifetime::Instance);
        r.instance = object.release();
        r.ownsInstance = true;
        r.destroy = &Detail::DeleteAs<T>;
        return RegistrationBuilder<T>(r);
    }

    ContainerBuilder& Install(IInstaller& installer);

    struct BuildOptions {
        Container* parent = nullptr;
        const LifetimeScope* owner = nullptr;
        // Objects whose IInjectable components are injected before the initialise entry points.
        std::vector<GameObject*> injectRoots;
    };
    // Builds the scope, injects the registered instances and the given objects, then runs the
    // initialise entry points. The builder is empty afterwards.
    std::unique_ptr<Container> Build(const BuildOptions& options);
    std::unique_ptr<Container> Build(Container* parent = nullptr);

    std::size_t Count() const { return _registrations.size(); }

private:
    template <typename T>
    static std::unique_ptr<T> Make(Container& container) {
        if constexpr (Detail::HasInject<T>::value) {
            return MakeFrom<T>(container, typename T::Inject{});
        } else {
            static_assert(std::is_default_constructible_v<T>,
                          "Declare `using Inject = Engine::Deps<...>` in the type, or register it with a factory");
            return std::make_unique<T>();
        }
    }
    template <typename T, typename... Args>
    static std::unique_ptr<T> MakeFrom(Container& container, Deps<Args...>) {
        // A braced list resolves the parameters left to right, so creation order is fixed.
        std::tuple<Args...> args{Detail::Dependency<Args>::Get(container)...};
        return std::apply([](auto&&... a) { return std::make_unique<T>(std::forward<decltype(a)>(a)...); }, std::move(args));
    }

    template <typename T>
    Detail::Registration& Add(Lifetime lifetime) {
        static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "Register the plain type");
        auto r = std::make_unique<Detail::Registration>();
        r->lifetime = lifetime;
        r->type = TypeIdOf<T>();
        if constexpr (std::is_base_of_v<IInjectable, T>)
            r->asInjectable = [](void* p) -> IInjectable* { return static_cast<T*>(p); };
        _registrations.push_back(std::move(r));
        return *_registrations.back();
    }

    std::vector<std::unique_ptr<Detail::Registration>> _registrations;
};

} // namespace Engine
