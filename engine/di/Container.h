#pragma once
// A built scope: resolves registrations (its own first, then its parent's), owns what it makes,
// and drives its entry points. Child scopes see their parent; a parent never sees its children.
#include "engine/di/Deps.h"
#include "engine/di/EntryPoints.h"
#include "engine/di/Registration.h"
#include "engine/di/TypeId.h"

#include "engine/core/Fwd.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class IInjectable;
class LifetimeScope;

// A registration that cannot be satisfied: a missing key, a dependency cycle, a disposed scope.
class ResolutionException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Container {
public:
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // The last registration under T; throws ResolutionException naming T when there is none.
    template <typename T>
    T& Resolve() {
        return *static_cast<T*>(ResolveKey(TypeIdOf<T>(), true));
    }
    template <typename T>
    T* TryResolve() {
        return static_cast<T*>(ResolveKey(TypeIdOf<T>(), false));
    }
    // Every registration under T: the parent's first, then this scope's, each in registration order.
    template <typename T>
    std::vector<T*> ResolveAll() {
        std::vector<void*> raw;
        ResolveAllKey(TypeIdOf<T>(), raw, *this);
        std::vector<T*> out;
        out.reserve(raw.size());
        for (void* p : raw) out.push_back(static_cast<T*>(p));
        return out;
    }

    // Injection of objects made after the build (prefab instances): every IInjectable component
    // of the object and its children, inactive ones included. A child object that holds another
    // LifetimeScope belongs to that scope and is left alone.
    void Inject(GameObject& object);
    void Inject(IInjectable& injectable);

    Container* Parent() const { return _parent; }
    const LifetimeScope* Owner() const { return _owner; }

    // Entry points. Build runs Initialize; Start runs once (and first, if a tick comes before it).
    void Start();
    void Tick();
    void FixedTick();
    void LateTick();
    // Disposes child scopes first, then runs the dispose entry points in registration order,
    // then destroys what the scope made in the reverse order of making. Idempotent.
    void Dispose();
    bool IsDisposed() const { return _disposed; }

private:
    friend class ContainerBuilder;
    struct Entry {
        Detail::Registration* registration;
        void* (*cast)(void*);
    };
    template <typename I>
    struct EntryList {
        std::vector<I*> items;
        std::vector<const Detail::Registration*> sources;
    };
    struct Owned {
        void* object;
        void (*destroy)(void*);
    };

    Container(Container* parent, const LifetimeScope* owner);

    void* ResolveKey(TypeId key, bool required);
    void ResolveAllKey(TypeId key, std::vector<void*>& out, Container& requester);
    void* Instantiate(Detail::Registration& registration, Container& requester);
    void* Create(Detail::Registration& registration);
    void Initialize(const std::vector<GameObject*>& injectRoots);
    // Throws, naming the first registration that needs something nobody registered.
    void CheckNeeds() const;
    bool IsRegistered(TypeId key) const;
    void InjectTree(GameObject& object, std::vector<const IInjectable*>* done);
    void InjectNamed(IInjectable& injectable, const char* typeName, const std::type_info& type);
    template <typename I>
    void CollectEntryPoints(EntryList<I>& list);
    template <typename I, typename F>
    void RunEntryPoints(EntryList<I>& list, const char* phase, F&& call);
    void ThrowIfDisposed() const;
    [[noreturn]] void ThrowMissing(TypeId key) const;

    Container* _parent;
    const LifetimeScope* _owner;
    std::vector<Container*> _children;
    std::vector<std::unique_ptr<Detail::Registration>> _registrations;
    std::unordered_map<const void*, std::vector<Entry>> _keys;
    std::vector<Owned> _owned;
    // Registrations being made right now, shared along the scope chain so cycles show whole.
    std::shared_ptr<std::vector<const Detail::Registration*>> _making;

    EntryList<IInitializable> _initializables;
    EntryList<IStartable> _startables;
    EntryList<ITickable> _tickables;
    EntryList<IFixedTickable> _fixedTickables;
    EntryList<ILateTickable> _lateTickables;
    EntryList<IDisposable> _disposables;
    bool _initialized = false;
    bool _started = false;
    bool _disposed = false;
};

} // namespace Engine
