/*
 * Turns the collected registrations into a running container: it indexes them by key, hands them
 * over, checks their declared needs and then initialises the scope.
 */
#include "engine/di/ContainerBuilder.h"

#include "engine/di/IInstaller.h"

namespace Engine {

ContainerBuilder& ContainerBuilder::Install(IInstaller& installer) {
    installer.Install(*this);
    return *this;
}

std::unique_ptr<Container> ContainerBuilder::Build(Container* parent) {
    BuildOptions options;
    options.parent = parent;
    return Build(options);
}

std::unique_ptr<Container> ContainerBuilder::Build(const BuildOptions& options) {
    if (options.parent && options.parent->IsDisposed()) throw ResolutionException("Cannot build a scope under a disposed parent");
    std::unique_ptr<Container> container(new Container(options.parent, options.owner));
    for (auto& r : _registrations) {
        // The cast returns the pointer as it is, because key and concrete type are the same.
        if (r->keys.empty()) r->keys.push_back({r->type, [](void* p) { return p; }});
        for (auto& key : r->keys) container->_keys[key.key.key].push_back({r.get(), key.cast});
    }
    // Moving the list keeps each registration at its address, so the pointers just stored in _keys
    // stay valid.
    container->_registrations = std::move(_registrations);
    _registrations.clear();
    container->CheckNeeds();
    // On a throw the half-built scope disposes what it made so far.
    container->Initialize(options.injectRoots);
    return container;
}

} // namespace Engine
