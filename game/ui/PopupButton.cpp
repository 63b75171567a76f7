/*
 * Opens the popup with the button's id through the manager, and logs an error when no id is set.
 */
#include "game/ui/PopupButton.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/ui/PopupManager.h"

namespace Frostmere::UI {

void PopupButton::Construct(PopupManager& popupManager) { _popupManager = static_cast<Engine::Component*>(&popupManager); }

void PopupButton::Inject(Engine::Container& container) { Construct(container.Resolve<PopupManager>()); }

void PopupButton::OpenPopup() {
    if (_popupId.IsNone()) {
        Engine::Log::Error("[PopupButton] Can't find popup with id => {} ({})", _popupId.ToString(), GetGameObject().Name());
        return;
    }
    auto* manager = static_cast<PopupManager*>(_popupManager.Get());
    if (!manager) return;
    // False hides the current popup until this one is done. The queued route passes an empty
    // reason, so it raises no PopupShownEvent.
    if (_mode == PopupOpenMode::ShowOnTop) manager->ShowOnTop(_popupId, false);
    else manager->Enqueue(_popupId, "");
}

} // namespace Frostmere::UI
