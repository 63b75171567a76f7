#include "game/levels/ThemeMusic.h"

#include "engine/di/Container.h"
#include "game/config/DatabaseController.h"
#include "game/levels/EventLevelSeams.h"
#include "game/levels/ThemeController.h"

namespace Frostmere::Runtime::Features::Themes {

using Database::DatabaseController;

// The track switch is the levels feature's own, beside this component.
void ThemeMusic::Inject(Engine::Container& container) { Construct(&container.Resolve<IMusicTrackSwitch>()); }

void ThemeMusic::Start() {
    if (DatabaseController::IsInitialized()) {
        Apply();
        return;
    }
    // The registry raises this once; the subscription goes with this component.
    _subscription = DatabaseController::SubscribeInitialized([this] { Apply(); });
}

void ThemeMusic::OnDestroy() { _subscription.Release(); }

void ThemeMusic::Apply() {
    const std::string name = ThemeController::GetActiveThemeName();
    for (const auto& track : _tracks)
        if (track.Name() == name) {
            _applied = track.Track();
            if (_musicManager) _musicManager->SetDefaultTrack(_applied);
            return;
        }
}

} // namespace Frostmere::Runtime::Features::Themes
