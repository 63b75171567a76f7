#pragma once
// The ice hint: the first time the rider meets ice the game slows down and goes quiet while
// the hint's window shows (the shell's time scale and master volume). The stored flag reads
// "already shown" when absent; the run feature loads it once the first scene is up.
#include "game/shell/storage/CallbackList.h"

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

private:
    static bool _iceTutor;
};

} // namespace Frostmere
