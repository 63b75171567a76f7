#pragma once
// The ice hint: the first time the rider meets ice the game slows down and goes quiet while
// the hint's window shows. The stored flag reads "already shown" when absent.
#include "game/shell/storage/CallbackList.h"

#include <functional>
#include <string>

namespace Frostmere {

class TutorialManagerLegacy {
public:
    static void Init();
    static void ShowIceTutorial();
    static void Continue();
    static bool IceTutorShown() { return _iceTutor; }

    // The id of the hint window to show.
    static CallbackList<std::string> OnShowed;
    // How the hint slows and silences the game: (time scale, seconds) and (volume, seconds).
    static std::function<void(float, float)> SetTimeScale;
    static std::function<void(float, float)> SetMasterVolume;

private:
    static bool _iceTutor;
};

} // namespace Frostmere
