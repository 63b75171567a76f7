#pragma once
// Applies the player's sound and music options to the mixer groups, and fades the audio in when
// the first level has loaded. One per process, made by the settings' start-up hook.
#include "game/shell/storage/CallbackList.h"

#include "engine/core/Connection.h"

namespace Frostmere {

class AudioController {
public:
    AudioController();
    ~AudioController();
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

private:
    void OnFirstLevelLoaded();
    static void OnMusicChanged(bool on);
    static void OnSoundChanged(bool on);

    Engine::Connection _music;
    Engine::Connection _sound;
    Engine::Connection _firstLevelLoaded;
};

} // namespace Frostmere
