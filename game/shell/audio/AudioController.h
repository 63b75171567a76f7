#pragma once
// Applies the player's sound and music options to the mixer groups, and fades the audio in when
// the first level has loaded. One per process, made by the settings' start-up hook.
#include "engine/core/Connection.h"
#include "game/shell/storage/CallbackList.h"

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

    CallbackList<bool>::Id _music = 0;
    CallbackList<bool>::Id _sound = 0;
    Engine::Connection _firstLevelLoaded;
};

} // namespace Frostmere
