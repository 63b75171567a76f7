#pragma once
// The level-download popup: one for the runtime, shown by the load flow while a level's
// content downloads. It switches its panels, fills the progress bar, writes the size label and
// relays the retry buttons to the service. Drawn above the loading screen, so a failed download
// always leaves the player a button to press.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Engine {
class AssetLoader;
class Button;
class Runtime;
} // namespace Engine

namespace Frostmere::Runtime::Features::Levels::Downloading {

class ILevelDownloadService;

class LevelDownloadPopup final : public Engine::Component {
public:
    static constexpr const char* TemplateKey = "LevelDownloadPopup";
    static constexpr double BYTES_IN_MB = 1048576.0;

    Engine::Ref<Engine::GameObject> _content;
    Engine::Ref<Engine::GameObject> _downloadingState;
    Engine::Ref<Engine::GameObject> _failedState;
    Engine::Ref<Engine::GameObject> _outOfSpaceState;
    Engine::Ref<Engine::Slider> _progressSlider;
    Engine::Ref<Engine::Text> _progressText;

    // Above the loading overlay's canvas.
    static constexpr int SortOrder = 1100;

    // The runtime's popup, made when there is none: from its template when one ships, else a bare
    // one. It lives in the persistent scene, so the game scenes find the one the startup showed.
    static LevelDownloadPopup& EnsureInstance(Engine::Runtime& runtime, Engine::AssetLoader* assets);

    void Show(ILevelDownloadService& service);
    void Hide();
    bool IsShown() const { return _service != nullptr; }
    bool Shows(const ILevelDownloadService& service) const { return _service == &service; }
    void OnRetryClicked();
    // Every button here asks for the retry.
    void SetRetryButtons(const std::vector<Engine::Button*>& buttons);

    float ProgressFill() const { return _progressFill; }
    const std::string& ProgressLabel() const { return _progressLabel; }

    // After the frame's flows have resumed, so the label shows this frame's download state.
    void LateUpdate() override;
    const char* TypeName() const override { return "LevelDownloadPopup"; }

private:
    static LevelDownloadPopup& Make(Engine::Runtime& runtime, Engine::AssetLoader* assets);
    void Refresh();
    ILevelDownloadService* _service = nullptr;
    float _progressFill = 0;
    std::string _progressLabel;
};

} // namespace Frostmere::Runtime::Features::Levels::Downloading
