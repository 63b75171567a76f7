/*
 * Gets the UI manager from the container; until one is set, Close does nothing.
 */
#include "game/ui/WindowBase.h"

#include "engine/di/Container.h"
#include "game/ui/UIManager.h"

namespace Frostmere::UI {

void WindowBase::Inject(Engine::Container& container) { Construct(&container.Resolve<UIManager>()); }

void WindowBase::Close() {
    if (_uiManager) _uiManager->GoToPreviousState();
}

} // namespace Frostmere::UI
