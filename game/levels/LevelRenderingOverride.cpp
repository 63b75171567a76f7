/*
 * Applies the enabled overrides as soon as the dependencies arrive and clears the same ones on
 * destruction. The two flags must keep their values in between, because OnDestroy reads them again
 * to decide what to undo.
 */
#include "game/levels/LevelRenderingOverride.h"

#include "engine/di/Container.h"
#include "game/levels/EventLevelSeams.h"

namespace Frostmere::Runtime::Features::Levels {

void LevelRenderingOverride::Inject(Engine::Container& container) {
    // Optional: a level shown without the world's cameras and fog has nothing to override.
    Construct(container.TryResolve<IFarClipPlaneOverride>(), container.TryResolve<IFogRangeOverride>());
}

void LevelRenderingOverride::Construct(IFarClipPlaneOverride* camerasManager, IFogRangeOverride* fogController) {
    // Kept for OnDestroy, so both objects must outlive this component. A null one just skips its
    // half of the work.
    _camerasManager = camerasManager;
    _fogController = fogController;
    if (_overrideFarClipPlane && _camerasManager) _camerasManager->SetFarClipPlaneOverride(_farClipPlane);
    if (_overrideFogRange && _fogController) _fogController->SetRangeOverride(_fogStartDistance, _fogEndDistance);
}

void LevelRenderingOverride::OnDestroy() {
    if (_overrideFarClipPlane && _camerasManager) _camerasManager->ClearFarClipPlaneOverride();
    if (_overrideFogRange && _fogController) _fogController->ClearRangeOverride();
}

} // namespace Frostmere::Runtime::Features::Levels
