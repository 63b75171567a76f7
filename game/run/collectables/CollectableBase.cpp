#include "game/run/collectables/CollectableBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/vfx/VFXService.h"

namespace Frostmere::Runtime::Features::Collectables {

Engine::Vector3 CollectableBase::Position() const { return GetTransform().Position(); }

void CollectableBase::SetPosition(const Engine::Vector3& position) { GetTransform().SetPosition(position); }

float CollectableBase::Radius() const { return _radius * GetTransform().LocalScale().x; }

bool CollectableBase::IsActive() const { return GetGameObject().ActiveInHierarchy(); }

void CollectableBase::Collect(IPlayerEntity& player, bool alt) {
    if (_isCollected) return;
    _isCollected = true;
    // The currency, the level's pickup state and the analytics batch change together: one step
    // on disk, so a kill cannot keep the coin without the pickup gone, or the other way round.
    LocalStorage::Transaction step;
    OnCollect(alt);
    OnCollect(player);
    _onCollected(*this);
    step.Commit();
}

void CollectableBase::RestoreState(bool isCollected) {
    _isCollected = isCollected;
    GetGameObject().SetActive(!isCollected);
}

// Optional: without the effects service a pickup is collected without its burst.
void CollectableBase::Inject(Engine::Container& container) { Construct(container.TryResolve<Core::VFXService>()); }

void CollectableBase::Construct(Core::VFXService* vfxService) { _visuals.Initialize(GetGameObject(), vfxService); }

void CollectableBase::Update() { _visuals.Update(GetTime().DeltaTime()); }

} // namespace Frostmere::Runtime::Features::Collectables
