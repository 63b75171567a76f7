#pragma once
// The level-download popup: one for the whole process, shown by the load flow while a level's
// content downloads. It keeps the panel switches, the progress fill and the label that its view
// draws, and relays the retry buttons to the service.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <string>

namespace Engine {
class AssetLoader;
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

    static LevelDownloadPopup* Instance();
    // Makes the popup when there is none: from its template when one ships, else a bare one.
    static LevelDownloadPopup& EnsureInstance(Engine::Runtime& runtime, Engine::AssetLoader* assets);

    void Show(ILevelDownloadService& service);
    void Hide();
    bool IsShown() const { return _service != nullptr; }
    void OnRetryClicked();

    float ProgressFill() const { return _progressFill; }
    const std::string& ProgressLabel() const { return _progressLabel; }

    void Awake() override;
    // After the frame's flows have resumed, so the label shows this frame's download state.
    void LateUpdate() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "LevelDownloadPopup"; }

private:
    void Refresh();
    ILevelDownloadService* _service = nullptr;
    float _progressFill = 0;
    std::string _progressLabel;
};

} // namespace Frostmere::Runtime::Features::Levels::Downloading
