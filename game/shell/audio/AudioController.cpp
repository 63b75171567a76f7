/*
 * Turns the music and sound options into mixer fades: the constructor subscribes to both settings
 * and to the first level load, and the stored connections keep those handlers attached.
 */
#include "game/shell/audio/AudioController.h"

#include "game/shell/audio/AudioManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/settings/Settings.h"

namespace Frostmere {

AudioController::AudioController() {
    _music = Settings::OnMusicUpdated.Add(&AudioController::OnMusicChanged);
    _sound = Settings::OnSFXUpdated.Add(&AudioController::OnSoundChanged);
    _firstLevelLoaded = EventBus<LevelLoadingEndEvent>::Register(this, &AudioController::OnFirstLevelLoaded);
}

AudioController::~AudioController() = default;

void AudioController::OnFirstLevelLoaded() {
    // Released first so that later level loads don't repeat the opening fade.
    _firstLevelLoaded.Release();
    // A group whose option is off gets no fade here and keeps its present volume.
    if (Settings::SFX()) {
        AudioManager::SetSoundVolume(1, 1);
        AudioManager::SetAmbientVolume(1, 1);
    }
    if (Settings::Music()) AudioManager::SetMusicVolume(1, 1);
    // The master fade runs whatever the options say, five times as long as the group fades.
    AudioManager::SetMasterVolume(1, 5);
}

void AudioController::OnMusicChanged(bool on) {
    if (on) AudioManager::SetMusicVolume(1, 0.5f);
    else AudioManager::SetMusicVolume(0);
}

void AudioController::OnSoundChanged(bool on) {
    if (on) AudioManager::SetSoundVolume(1, 0.5f);
    else AudioManager::SetSoundVolume(0);
}

} // namespace Frostmere
