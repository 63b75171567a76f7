#pragma once
// A scene button's way to open a popup by id, queued or on top of the current one.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/ui/PopupId.h"

#include <cstdint>

namespace Frostmere::UI {

class PopupManager;

class PopupButton final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "PopupButton"; }

    PopupId _popupId;
    PopupOpenMode _mode = PopupOpenMode::Enqueue;

    void Construct(PopupManager& popupManager);
    void Inject(Engine::Container& container) override;
    void OpenPopup();

private:
    // Held weakly: the manager may go first when the scene ends.
    Engine::Ref<Engine::Component> _popupManager;
};

} // namespace Frostmere::UI
