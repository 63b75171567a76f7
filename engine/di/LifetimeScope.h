#pragma once
// A scene component that owns a scope. It builds the scope when it awakes (after building its
// parent scope if that has not happened yet), injects the IInjectable components of its scene,
// runs the start entry points from Start and the tick kinds from FixedUpdate, Update and
// LateUpdate, and disposes the scope in OnDestroy. A disabled scope does not tick.
//
// Game scopes derive from it and override Configure. Put a scope on the first root object of
// its scene, so that it builds before the other objects wake.
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace Engine {

class LifetimeScope : public Component {
public:
    LifetimeScope();
    ~LifetimeScope() override;

    // The parent must be set before this scope builds. Without one, the nearest scope on an
    // ancestor object is the parent; FindParent may be overridden to look elsewhere (another scene).
    void SetParent(LifetimeScope* parent);
    // When targets are given, only they (and their children) are injected at the build instead of
    // the whole scene. Objects below another scope are always left to that scope.
    void AddInjectionTarget(GameObject& object);

    // Builds now; throws ResolutionException when a registration cannot be satisfied. Awake calls
    // it and logs the failure instead, leaving the scope empty.
    void Build();
    bool IsBuilt() const { return _container != nullptr; }
    Container* GetContainer() const { return _container.get(); }
    // Injects an object made after the build (a prefab instance) and its children.
    void Inject(GameObject& object);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

protected:
    virtual void Configure(ContainerBuilder& builder);
    virtual LifetimeScope* FindParent() const;

private:
    Ref<Component> _parent; // a LifetimeScope; Ref needs a complete type here
    bool _parentSet = false;
    bool _building = false;
    std::vector<Ref<GameObject>> _targets;
    std::unique_ptr<Container> _container;
};

} // namespace Engine
