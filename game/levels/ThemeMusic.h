#pragma once
// Beside the music manager in the game scene: once the data sets are ready, the active theme's
// track becomes the default music.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"

#include <string>
#include <vector>

namespace Frostmere {
class IMusicTrackSwitch;
}

namespace Frostmere::Runtime::Features::Themes {

struct ThemeTrack {
    std::string _name;
    std::string _track; // the clip's asset address
    const std::string& Name() const { return _name; }
    const std::string& Track() const { return _track; }
};

class ThemeMusic final : public Engine::Component, public Engine::IInjectable {
public:
    std::vector<ThemeTrack> _tracks;

    void Inject(Engine::Container& container) override;
    void Construct(IMusicTrackSwitch* musicManager) { _musicManager = musicManager; }
    void Start() override;
    void OnDestroy() override;
    const std::string& AppliedTrack() const { return _applied; }
    const char* TypeName() const override { return "ThemeMusic"; }

private:
    void Apply();
    IMusicTrackSwitch* _musicManager = nullptr;
    Engine::Connection _subscription;
    std::string _applied;
};

} // namespace Frostmere::Runtime::Features::Themes
