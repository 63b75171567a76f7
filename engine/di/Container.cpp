/*
 * Turns type keys into objects along a chain of scopes and drives the services found there through
 * their life. A lookup walks from the asking scope towards its parents, and making an object can
 * re-enter the lookup, because its factory receives a container to fetch dependencies from. The
 * scope that makes an object records it and later destroys it. The order of calls is CheckNeeds,
 * Initialize, Start, the ticks and Dispose; an early tick runs Start itself, and after Dispose
 * lookups throw while ticks do nothing.
 */
#include "engine/di/Container.h"

#include "engine/di/IInjectable.h"
#include "engine/di/LifetimeScope.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace Engine {

namespace {

// Pops the registration being made, also when its constructor throws.
struct MakingGuard {
    std::vector<const Detail::Registration*>& stack;
    ~MakingGuard() { stack.pop_back(); }
};

} // namespace

Container::Container(Container* parent, const LifetimeScope* owner)
    : _parent(parent), _owner(owner),
      _making(parent ? parent->_making : std::make_shared<std::vector<const Detail::Registration*>>()) {
    if (_parent) _parent->_children.push_back(this);
}

Container::~Container() { Dispose(); }

void Container::ThrowIfDisposed() const {
    if (_disposed) throw ResolutionException("This scope has been disposed; nothing can be resolved from it");
}

void Container::ThrowMissing(TypeId key) const {
    throw ResolutionException("Nothing is registered as " + key.Name() + " in this scope or its parents; register it (with As<" +
                              key.Name() + ">() when it is an interface)");
}

void* Container::ResolveKey(TypeId key, bool required) {
    ThrowIfDisposed();
    for (Container* scope = this; scope; scope = scope->_parent) {
        auto it = scope->_keys.find(key.key);
        if (it == scope->_keys.end()) continue;
        // The nearest scope that knows the key wins, and in it the latest registration. The cast
        // turns the pointer to the concrete type into one to the keyed base, whose address can
        // differ.
        const Entry& entry = it->second.back();
        return entry.cast(scope->Instantiate(*entry.registration, *this));
    }
    if (required) ThrowMissing(key);
    return nullptr;
}

void Container::ResolveAllKey(TypeId key, std::vector<void*>& out, Container& requester) {
    ThrowIfDisposed();
    if (_parent) _parent->ResolveAllKey(key, out, requester);
    auto it = _keys.find(key.key);
    if (it == _keys.end()) return;
    for (std::size_t i = 0; i < it->second.size(); ++i) {
        const Entry entry = it->second[i];
        out.push_back(entry.cast(Instantiate(*entry.registration, requester)));
    }
}

// `this` is the scope that holds the registration; singles are made and kept here with this
// scope's view, so a parent's single never depends on a child's registrations. Transients are
// made with the requester's view and kept by the requester.
void* Container::Instantiate(Detail::Registration& r, Container& requester) {
    switch (r.lifetime) {
    case Lifetime::Instance:
        if (r.tracksLiveness && !r.liveness)
            throw ResolutionException("The registered instance of " + r.type.Name() + " has been destroyed");
        return r.instance;
    case Lifetime::Single:
        // The instance is stored after Create returns, so a factory that throws leaves the single
        // unmade and the next lookup tries again.
        if (!r.instance) r.instance = Create(r);
        return r.instance;
    case Lifetime::Transient: return requester.Create(r);
    }
    return nullptr;
}

void* Container::Create(Detail::Registration& r) {
    auto& making = *_making;
    // A registration already on the stack is waiting for itself. If A needs B and B needs A, the
    // stack holds A and B when A comes up again, and the message reads A -> B -> A.
    if (std::find(making.begin(), making.end(), &r) != making.end()) {
        std::string path;
        auto from = std::find(making.begin(), making.end(), &r);
        for (auto it = from; it != making.end(); ++it) path += (*it)->type.Name() + " -> ";
        path += r.type.Name();
        throw ResolutionException("Dependency cycle: " + path);
    }
    making.push_back(&r);
    MakingGuard guard{making};
    void* made = r.create(*this);
    // Dependencies made inside r.create were recorded before this object, so disposal in reverse
    // destroys the object while they still exist.
    _owned.push_back({made, r.destroy});
    return made;
}

// A component that cannot be injected names itself and what it lacks in one line.
void Container::InjectNamed(IInjectable& injectable, const char* typeName, const std::type_info& type) {
    try {
        injectable.Inject(*this);
    } catch (const ResolutionException& e) {
        const std::string name = typeName && *typeName ? std::string(typeName) : DemangledName(type);
        throw ResolutionException(name + " cannot be injected: " + e.what());
    }
}

void Container::Inject(IInjectable& injectable) {
    ThrowIfDisposed();
    injectable.Inject(*this);
}

void Container::Inject(GameObject& object) {
    ThrowIfDisposed();
    InjectTree(object, nullptr);
}

void Container::InjectTree(GameObject& object, std::vector<const IInjectable*>* done) {
    const auto& components = object.Components();
    // The whole object is searched before anything on it is injected, so the position of a foreign
    // scope among the components makes no difference, and the return leaves out the children too.
    // This scope's own component does not stop the walk.
    for (auto& c : components)
        if (auto* scope = dynamic_cast<const LifetimeScope*>(c.get()); scope && scope != _owner) return;
    // Index loops: an Inject may add components or children.
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto* injectable = dynamic_cast<IInjectable*>(components[i].get());
        if (!injectable) continue;
        // With a list, a component reached twice, as a registered instance and again under a root,
        // is injected once.
        if (done) {
            if (std::find(done->begin(), done->end(), injectable) != done->end()) continue;
            done->push_back(injectable);
        }
        const Component& component = *components[i];
        InjectNamed(*injectable, component.TypeName(), typeid(component));
    }
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) InjectTree(*children[i], done);
}

bool Container::IsRegistered(TypeId key) const {
    for (const Container* scope = this; scope; scope = scope->_parent)
        if (scope->_keys.count(key.key)) return true;
    return false;
}

// Reads the declared needs without making anything, so a missing one is reported before the build
// creates objects. A key registered in a child scope does not count, as the search goes upwards.
void Container::CheckNeeds() const {
    for (const auto& r : _registrations)
        for (const TypeId& need : r->needs)
            if (!IsRegistered(need))
                throw ResolutionException(r->type.Name() + " needs " + need.Name() +
                                          ", which nobody registered in this scope or its parents");
}

template <typename I>
void Container::CollectEntryPoints(EntryList<I>& list) {
    // Looks in this scope's own keys and not the parent's, so a parent's services are not ticked
    // again by each child. A transient registered as both ITickable and IDisposable gives a
    // separate object for each list, where a single gives the same one.
    auto it = _keys.find(TypeIdOf<I>().key);
    if (it == _keys.end()) return;
    for (std::size_t i = 0; i < it->second.size(); ++i) {
        const Entry entry = it->second[i];
        list.items.push_back(static_cast<I*>(entry.cast(Instantiate(*entry.registration, *this))));
        list.sources.push_back(entry.registration);
    }
}

// One failing service must not stop the others, nor the frame: log once and go on.
template <typename I, typename F>
void Container::RunEntryPoints(EntryList<I>& list, const char* phase, F&& call) {
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        try {
            call(*list.items[i]);
        } catch (const std::exception& e) {
            const std::string name = list.sources[i]->type.Name();
            // The key includes the message, so a tick failing alike every frame is logged once,
            // while a different error from the same service has a key of its own.
            Log::ErrorOnce(name + phase + e.what(), "[Container] {} of {} threw: {}", phase, name, e.what());
        }
    }
}

void Container::Initialize(const std::vector<GameObject*>& injectRoots) {
    // Entry points are made first: a registration that cannot be satisfied fails here, before any
    // scene component has been handed a service that the failed scope would then take away.
    CollectEntryPoints(_initializables);
    CollectEntryPoints(_startables);
    CollectEntryPoints(_tickables);
    CollectEntryPoints(_fixedTickables);
    CollectEntryPoints(_lateTickables);
    CollectEntryPoints(_disposables);

    std::vector<const IInjectable*> done;
    for (auto& r : _registrations) {
        if (r->lifetime != Lifetime::Instance || !r->asInjectable) continue;
        // A destroyed scene object is passed over here, whereas resolving it throws.
        if (r->tracksLiveness && !r->liveness) continue;
        IInjectable* injectable = r->asInjectable(r->instance);
        if (std::find(done.begin(), done.end(), injectable) != done.end()) continue;
        done.push_back(injectable);
        InjectNamed(*injectable, nullptr, *r->type.info);
    }
    for (GameObject* root : injectRoots)
        if (root) InjectTree(*root, &done);

    // Set after all injection has succeeded: if something above throws, Dispose skips the dispose
    // entry points and goes on to destroy what was made.
    _initialized = true;
    RunEntryPoints(_initializables, "Initialize", [](IInitializable& e) { e.Initialize(); });
}

void Container::Start() {
    if (_started || _disposed) return;
    // Set before the calls, so a Start that triggers a tick does not start the services again.
    _started = true;
    RunEntryPoints(_startables, "Start", [](IStartable& e) { e.Start(); });
}

void Container::Tick() {
    if (_disposed) return;
    if (!_started) Start();
    RunEntryPoints(_tickables, "Tick", [](ITickable& e) { e.Tick(); });
}

void Container::FixedTick() {
    if (_disposed) return;
    if (!_started) Start();
    RunEntryPoints(_fixedTickables, "FixedTick", [](IFixedTickable& e) { e.FixedTick(); });
}

void Container::LateTick() {
    if (_disposed) return;
    if (!_started) Start();
    RunEntryPoints(_lateTickables, "LateTick", [](ILateTickable& e) { e.LateTick(); });
}

void Container::Dispose() {
    if (_disposed) return;
    // Set first, so a nested Dispose returns at once and the dispose entry points can no longer
    // resolve anything from this scope.
    _disposed = true;
    // A child may still hold this scope's services; end it first, newest first.
    while (!_children.empty()) _children.back()->Dispose();
    if (_initialized) RunEntryPoints(_disposables, "Dispose", [](IDisposable& e) { e.Dispose(); });
    _initializables = {};
    _startables = {};
    _tickables = {};
    _fixedTickables = {};
    _lateTickables = {};
    _disposables = {};
    while (!_owned.empty()) {
        Owned owned = _owned.back();
        _owned.pop_back();
        owned.destroy(owned.object);
    }
    for (auto& r : _registrations) {
        if (r->ownsInstance && r->instance) r->destroy(r->instance);
        r->instance = nullptr;
    }
    _keys.clear();
    // Lets the parent's own Dispose finish, as it loops until its list of children is empty.
    if (_parent) std::erase(_parent->_children, this);
    _parent = nullptr;
}

} // namespace Engine
