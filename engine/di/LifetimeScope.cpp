/*
 * Drives a Container through the life of a component. Awake calls Build, which builds the parent
 * scope first, then lets Configure fill a ContainerBuilder and keeps the resulting container; the
 * frame callbacks forward to it and OnDestroy disposes it. A null _container means not built, so
 * after a failed build the callbacks do nothing.
 */
#include "engine/di/LifetimeScope.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace Engine {

LifetimeScope::LifetimeScope() = default;

LifetimeScope::~LifetimeScope() = default;

void LifetimeScope::SetParent(LifetimeScope* parent) {
    if (_container) throw std::logic_error("LifetimeScope::SetParent: the scope is already built");
    _parent = parent;
    // Kept apart from the pointer, so that SetParent(nullptr) makes a root scope: FindParent then
    // returns null without searching the ancestors.
    _parentSet = true;
}

void LifetimeScope::AddInjectionTarget(GameObject& object) { _targets.emplace_back(&object); }

void LifetimeScope::Configure(ContainerBuilder&) {}

LifetimeScope* LifetimeScope::FindParent() const {
    if (_parentSet) return static_cast<LifetimeScope*>(_parent.Get());
    for (GameObject* o = GetGameObject().Parent(); o; o = o->Parent())
        if (auto* scope = o->GetComponent<LifetimeScope>()) return scope;
    return nullptr;
}

void LifetimeScope::Build() {
    if (_container) return;
    if (_building) throw ResolutionException("LifetimeScope on '" + GetGameObject().Name() + "' is its own ancestor");
    // If the parent chain leads back here, the nested Build sees this flag and throws instead of
    // recursing forever. The guard clears it on a throw too, so Build can be tried again.
    _building = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_building};

    Container* parent = nullptr;
    if (LifetimeScope* parentScope = FindParent()) {
        parentScope->Build();
        parent = parentScope->GetContainer();
        if (!parent) throw ResolutionException("The parent scope of '" + GetGameObject().Name() + "' has no container");
    }

    ContainerBuilder builder;
    Configure(builder);

    ContainerBuilder::BuildOptions options;
    options.parent = parent;
    options.owner = this;
    if (_targets.empty()) {
        for (auto& root : GetScene().RootObjects()) options.injectRoots.push_back(root.get());
    } else {
        // Once targets were added, the whole scene is no fallback, even if every Ref here is null.
        for (auto& target : _targets)
            if (GameObject* o = target.Get()) options.injectRoots.push_back(o);
    }
    _container = builder.Build(options);
}

void LifetimeScope::Inject(GameObject& object) {
    if (!_container)
        throw ResolutionException("LifetimeScope::Inject: the scope on '" + GetGameObject().Name() + "' is not built");
    _container->Inject(object);
}

void LifetimeScope::Awake() {
    try {
        Build();
    } catch (const std::exception& e) {
        Log::Error("[LifetimeScope] The scope on '{}' failed to build: {}", GetGameObject().Name(), e.what());
    }
}

void LifetimeScope::Start() {
    if (_container) _container->Start();
}

void LifetimeScope::FixedUpdate() {
    if (_container) _container->FixedTick();
}

void LifetimeScope::Update() {
    if (_container) _container->Tick();
}

void LifetimeScope::LateUpdate() {
    if (_container) _container->LateTick();
}

void LifetimeScope::OnDestroy() {
    // Dispose runs while _container is still set, so GetContainer keeps working during it.
    if (_container) _container->Dispose();
    _container.reset();
}

} // namespace Engine
