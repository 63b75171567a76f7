#pragma once
// The player's options (sound effects, music, haptics, battery saver, adverts) for the whole process:
// kept in the key-value store as 1 or 0, announced when written, and the battery saver sets the
// engine's target frame rate.
#include "game/shell/storage/CallbackList.h"

#include <functional>
#include <memory>

namespace Engine {
class TweenManager;
}

namespace Frostmere {

class AudioController;
class IDisplayTarget;
class IFrameRateTarget;

class Settings {
public:
    static constexpr bool DebugMode = false;
    static constexpr bool IsAnalyticsEnabled = true;
    static constexpr int BatterySaverFrameRate = 30;

    // What the start-up hooks reach outside the shell; set by the composition root before Init.
    struct Environment {
        IFrameRateTarget* frameRate = nullptr;
        Engine::TweenManager* tweens = nullptr;
        std::function<void()> subscribeRemoteConfig;
        std::function<void()> setUpPublisher;
        // The desktop window, for full screen and window size; none where the display is fixed.
        IDisplayTarget* display = nullptr;
    };
    static void SetEnvironment(Environment environment);

    static bool SFX() { return _sfx; }
    static bool Music() { return _music; }
    static bool Haptic() { return _haptic; }
    static bool BatterySaverMode() { return _batterySaverMode; }
    // The desktop build's in-game adverts; off, nothing plays and videos are not offered.
    static bool Adverts() { return _adverts; }

    // Each write stores and notifies, even when the value does not change.
    static void SetSFX(bool on);
    static void SetMusic(bool on);
    static void SetHaptic(bool on);
    static void SetAdverts(bool on);
    // Stores the option and sets the frame rate; no notification.
    static void SetBatterySaverMode(bool on);

    static CallbackList<bool> OnSFXUpdated;
    static CallbackList<bool> OnMusicUpdated;
    static CallbackList<bool> OnHapticUpdated;
    static CallbackList<bool> OnAdvertsUpdated;

    static AudioController* GetAudioController() { return _audioController; }
    static void SetAudioController(std::unique_ptr<AudioController> controller);

    static void SetMaxAvailableFrameRate();

    // Start-up hooks: before the first scene and after it.
    static void Init();
    static void LateInit();

    // Tests start from a fresh process state: options off, no listeners, no controller.
    static void Reset();

private:
    static void ApplyFrameRate();

    static inline bool _sfx = false;
    static inline bool _music = false;
    static inline bool _haptic = false;
    static inline bool _batterySaverMode = false;
    static inline bool _adverts = true;
    // Deliberately not destroyed at process exit: its bindings live in other statics, which may
    // already be gone by then.
    static inline AudioController* _audioController = nullptr;
    static Environment _environment;
};

} // namespace Frostmere
