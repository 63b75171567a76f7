#include "game/levels/LevelDownloadPopup.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/levels/ILevelDownloadService.h"

#include <fmt/format.h>

#include <algorithm>

namespace Frostmere::Runtime::Features::Levels::Downloading {
namespace {
Engine::Ref<Engine::Component> g_instance;

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}
} // namespace

LevelDownloadPopup* LevelDownloadPopup::Instance() { return static_cast<LevelDownloadPopup*>(g_instance.Get()); }

LevelDownloadPopup& LevelDownloadPopup::EnsureInstance(Engine::Runtime& runtime, Engine::AssetLoader* assets) {
    if (auto* existing = Instance()) return *existing;
    auto& persistent = runtime.Scenes().PersistentScene();
    auto& holder = persistent.CreateObject("LevelDownloadPopupRoot");
    if (assets && !assets->ResourceLocations(TemplateKey).empty()) assets->InstantiatePrefab(TemplateKey, holder);
    if (!Instance()) {
        auto& popup = holder.CreateChild("LevelDownloadPopup").AddComponent<LevelDownloadPopup>();
        auto& content = popup.GetGameObject().CreateChild("Content");
        popup._content = &content;
        popup._downloadingState = &content.CreateChild("Downloading");
        popup._failedState = &content.CreateChild("Failed");
        popup._outOfSpaceState = &content.CreateChild("OutOfSpace");
        content.SetActive(false);
    }
    return *Instance();
}

void LevelDownloadPopup::Awake() { g_instance = this; }

void LevelDownloadPopup::OnDestroy() {
    if (g_instance.Get() == this) g_instance = nullptr;
}

void LevelDownloadPopup::Show(ILevelDownloadService& service) {
    _service = &service;
    SetActive(_content, true);
    Refresh();
}

void LevelDownloadPopup::Hide() {
    SetActive(_content, false);
    _service = nullptr;
}

void LevelDownloadPopup::OnRetryClicked() {
    if (_service) _service->RequestRetry();
}

void LevelDownloadPopup::LateUpdate() {
    if (_service) Refresh();
}

void LevelDownloadPopup::Refresh() {
    const auto state = _service->State();
    SetActive(_downloadingState, !state.HasFailed);
    SetActive(_failedState, state.HasFailed && !state.IsOutOfSpace);
    SetActive(_outOfSpaceState, state.HasFailed && state.IsOutOfSpace);
    if (state.HasFailed) return;
    _progressFill = state.TotalBytes <= 0
                        ? 0.0f
                        : std::clamp(static_cast<float>(static_cast<double>(state.DownloadedBytes) / state.TotalBytes), 0.0f, 1.0f);
    _progressLabel = fmt::format("{:.1f} MB / {:.1f} MB", static_cast<float>(state.DownloadedBytes / BYTES_IN_MB),
                                 static_cast<float>(state.TotalBytes / BYTES_IN_MB));
}

} // namespace Frostmere::Runtime::Features::Levels::Downloading
