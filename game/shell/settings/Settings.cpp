/*
 * Loads the options into static fields at start-up and, on each later change, updates the field,
 * stores it and then tells listeners or adjusts the frame rate. SetEnvironment must come before
 * Init, which uses the hooks and targets in it. Null targets and empty hooks are skipped, so the
 * options work without a window.
 */
#include "game/shell/settings/Settings.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/audio/AudioController.h"
#include "game/shell/settings/DisplaySettings.h"
#include "game/shell/settings/IFrameRateTarget.h"
#include "game/shell/storage/LocalStorage.h"

#include <cmath>

namespace Frostmere {
namespace {

constexpr const char* SfxKey = "options_sfx";
constexpr const char* MusicKey = "options_music";
constexpr const char* HapticKey = "options_haptic";
constexpr const char* BatterySaverKey = "options_battery_aver";
constexpr const char* AdvertsKey = "options_adverts";
constexpr int TweenCapacity = 800;

// Any stored value other than exactly 1 reads as off.
bool ReadOption(const char* key, bool absentDefault) { return LocalStorage::GetInt(key, absentDefault ? 1 : 0) == 1; }

} // namespace

CallbackList<bool> Settings::OnSFXUpdated;
CallbackList<bool> Settings::OnMusicUpdated;
CallbackList<bool> Settings::OnHapticUpdated;
CallbackList<bool> Settings::OnAdvertsUpdated;
Settings::Environment Settings::_environment;

void Settings::SetEnvironment(Environment environment) { _environment = std::move(environment); }

void Settings::SetSFX(bool on) {
    _sfx = on;
    LocalStorage::SetInt(SfxKey, on ? 1 : 0);
    // The field and the store are already up to date here, so a listener that calls SFX() sees the
    // new value.
    if (!OnSFXUpdated.Empty()) OnSFXUpdated(on);
}

void Settings::SetMusic(bool on) {
    _music = on;
    LocalStorage::SetInt(MusicKey, on ? 1 : 0);
    if (!OnMusicUpdated.Empty()) OnMusicUpdated(on);
}

void Settings::SetHaptic(bool on) {
    _haptic = on;
    LocalStorage::SetInt(HapticKey, on ? 1 : 0);
    if (!OnHapticUpdated.Empty()) OnHapticUpdated(on);
}

void Settings::SetAdverts(bool on) {
    _adverts = on;
    LocalStorage::SetInt(AdvertsKey, on ? 1 : 0);
    if (!OnAdvertsUpdated.Empty()) OnAdvertsUpdated(on);
}

void Settings::SetBatterySaverMode(bool on) {
    _batterySaverMode = on;
    LocalStorage::SetBool(BatterySaverKey, on);
    // The flag has to be set first, since ApplyFrameRate chooses between 30 and the display's
    // maximum by reading it.
    ApplyFrameRate();
}

void Settings::SetAudioController(std::unique_ptr<AudioController> controller) {
    // The class owns the controller through a raw pointer, so the old one is deleted here before
    // the new one is taken over. Passing null just deletes it.
    delete _audioController;
    _audioController = controller.release();
}

void Settings::ApplyFrameRate() {
    if (_batterySaverMode) {
        if (_environment.frameRate) _environment.frameRate->SetTargetFrameRate(BatterySaverFrameRate);
    } else {
        SetMaxAvailableFrameRate();
    }
}

void Settings::SetMaxAvailableFrameRate() {
    IFrameRateTarget* target = _environment.frameRate;
    if (!target) return;
    // Starting at 60 makes that the lower bound, also when no modes are reported. Rounding up
    // turns a 143.9 Hz mode into a target of 144.
    double maximum = 60.0;
    for (double rate : target->DisplayRefreshRates())
        if (rate > maximum) maximum = rate;
    target->SetTargetFrameRate(static_cast<int>(std::ceil(maximum)));
    Engine::Log::Info("[Settings]: Set target frame rate to: {}", target->TargetFrameRate());
}

void Settings::Init() {
    if (_environment.subscribeRemoteConfig) _environment.subscribeRemoteConfig();
    if (_environment.setUpPublisher) _environment.setUpPublisher();
    // The fields are filled directly rather than through the setters, so loading neither writes to
    // the store nor notifies listeners. With nothing stored, music starts off while the other
    // three start on.
    _sfx = ReadOption(SfxKey, true);
    _haptic = ReadOption(HapticKey, true);
    _music = ReadOption(MusicKey, false);
    _adverts = ReadOption(AdvertsKey, true);
    _batterySaverMode = LocalStorage::GetBool(BatterySaverKey, false);
    SetAudioController(std::make_unique<AudioController>());
    // Must follow the read of the battery saver flag, or the frame rate would be chosen from the
    // old value.
    ApplyFrameRate();
    DisplaySettings::Init(_environment.display);
}

void Settings::LateInit() {
    // Warnings about disabled targets and unchanged end values have no counterpart in our tweens.
    if (_environment.tweens) _environment.tweens->SetCapacity(TweenCapacity, Engine::TweenCapacityPolicy::Grow);
}

// Stored options are left alone, so a later Init reads them again. The environment is emptied too
// and must be set anew before that.
void Settings::Reset() {
    SetAudioController(nullptr);
    _sfx = _music = _haptic = _batterySaverMode = false;
    _adverts = true;
    OnSFXUpdated.Clear();
    OnAdvertsUpdated.Clear();
    OnMusicUpdated.Clear();
    OnHapticUpdated.Clear();
    DisplaySettings::Reset();
    _environment = {};
}

} // namespace Frostmere
