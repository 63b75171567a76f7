#pragma once
// What the event-level switch and the level overrides ask of features outside the levels: the
// fading overlay, the upgrade set, the music, the cameras and the fog. Those features register
// these interfaces; when one is missing the switch goes on without it.
#include <functional>
#include <string>
#include <vector>

namespace Frostmere {

class UpgradePrefsInt;

class ILoadingOverlay {
public:
    virtual ~ILoadingOverlay() = default;
    // Calls onShown once the overlay covers the screen.
    virtual void FadeIn(std::function<void()> onShown) = 0;
};

class IUpgradesSwitch {
public:
    virtual ~IUpgradesSwitch() = default;
    virtual void SetUpgrades(const std::vector<UpgradePrefsInt*>& upgrades) = 0;
    virtual void ResetUpgrades() = 0;
};

class IMusicTrackSwitch {
public:
    virtual ~IMusicTrackSwitch() = default;
    // An audio clip by its asset address.
    virtual void SetTrack(const std::string& clip) = 0;
    virtual void PlayDefaultTrack() = 0;
    // Makes the clip the default music and starts it.
    virtual void SetDefaultTrack(const std::string& clip) = 0;
};

class IFarClipPlaneOverride {
public:
    virtual ~IFarClipPlaneOverride() = default;
    virtual void SetFarClipPlaneOverride(float farClipPlane) = 0;
    virtual void ClearFarClipPlaneOverride() = 0;
};

class IFogRangeOverride {
public:
    virtual ~IFogRangeOverride() = default;
    virtual void SetRangeOverride(float start, float end) = 0;
    virtual void ClearRangeOverride() = 0;
};

} // namespace Frostmere
