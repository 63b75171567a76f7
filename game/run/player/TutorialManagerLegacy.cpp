/*
 * Shows the ice hint once: Init loads the flag, ShowIceTutorial slows and mutes the game and
 * announces the window, and Continue brings both back to 1.
 */
#include "game/run/player/TutorialManagerLegacy.h"

#include "game/shell/audio/AudioManager.h"
#include "game/shell/overlays/TimeManager.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

CallbackList<std::string> TutorialManagerLegacy::OnShowed;
bool TutorialManagerLegacy::_iceTutor = true;

void TutorialManagerLegacy::Init() { _iceTutor = LocalStorage::HasStore() ? LocalStorage::GetBool("ice_tutor", true) : true; }

void TutorialManagerLegacy::ShowIceTutorial() {
    if (_iceTutor) return;
    // Set before OnShowed runs, so a repeated call, even from a listener, returns at once.
    _iceTutor = true;
    if (LocalStorage::HasStore()) LocalStorage::SetBool("ice_tutor", true);
    TimeManager::SetTimeScale(0.1f, 1.0f);
    AudioManager::SetMasterVolume(0.0f, 1.0f);
    OnShowed("ice_tutor");
}

void TutorialManagerLegacy::Continue() {
    TimeManager::SetTimeScale(1.0f, 0.0f);
    AudioManager::SetMasterVolume(1.0f, 1.0f);
}

} // namespace Frostmere
