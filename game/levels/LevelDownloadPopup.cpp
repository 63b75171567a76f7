/*
 * Creates the download popup and keeps it in step with a download service. EnsureInstance hands
 * out one popup per runtime and builds it by one of three routes: drawn by code, taken from a
 * template, or as bare state objects without any visuals. Show stores the service, and from then
 * on LateUpdate polls its state each frame to choose a panel and update the bar and label, until
 * Hide drops the service. Retry clicks travel the other way, from the buttons through
 * OnRetryClicked to the service.
 */
#include "game/levels/LevelDownloadPopup.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "game/levels/ILevelDownloadService.h"

#include <fmt/format.h>

#include <algorithm>

namespace Frostmere::Runtime::Features::Levels::Downloading {
namespace {

// The runtime keeps its popup here between the scenes.
struct LevelDownloadPopupHolder final : Engine::ISystem {
    // Held as the base component type; EnsureInstance stores nothing but a LevelDownloadPopup
    // here, which is what makes its static_cast valid.
    Engine::Ref<Engine::Component> popup;
};

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

const Engine::Color Ink{0.14f, 0.20f, 0.31f, 1};
const Engine::Color Green{0.24f, 0.80f, 0.35f, 1};
const Engine::Color Orange{1.0f, 0.71f, 0.15f, 1};

// Anchors the object to its parent's centre, so position is an offset from there and size is
// absolute. The object must already have a RectTransform.
Engine::RectTransform& Place(Engine::GameObject& o, Engine::Vector2 position, Engine::Vector2 size) {
    auto& rect = *o.GetComponent<Engine::RectTransform>();
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return rect;
}

// One state's panel: a heading and a line under it, and a retry button unless it only waits.
Engine::GameObject& StatePanel(Engine::UiBuilder& ub, Engine::GameObject& card, std::string name, std::string title,
                               std::string line, std::vector<Engine::Button*>* retry) {
    auto& panel = ub.CreateRect(card, std::move(name));
    panel.GetComponent<Engine::RectTransform>()->Stretch();
    Place(ub.CreateText(panel, "Title", std::move(title), 60, Ink).GetGameObject(), {0, 170}, {760, 90});
    Place(ub.CreateText(panel, "Line", std::move(line), 40, Ink).GetGameObject(), {0, 60}, {760, 110});
    // A null list means a panel without a button. Otherwise the new button is appended, so the
    // caller can wire the buttons of several panels in one go.
    if (retry) {
        auto& button = ub.CreateButton(panel, "RetryButton", "Retry", Orange, 48);
        Place(button.GetGameObject(), {0, -150}, {420, 130});
        retry->push_back(&button);
    }
    return panel;
}

// The popup's look, drawn by code: a dim backdrop, a card, the three state panels, the bar and
// its label.
void BuildView(LevelDownloadPopup& popup, Engine::UiBuilder& ub, Engine::GameObject& canvas) {
    auto& content = ub.CreateImage(canvas, "Content", "white", {0, 0, 0, 0.55f}).GetGameObject();
    content.GetComponent<Engine::RectTransform>()->Stretch();
    auto& card = ub.CreateImage(content, "Card", "panel", {1, 1, 1, 1}).GetGameObject();
    Place(card, {0, 0}, {900, 560});
    std::vector<Engine::Button*> retry;
    auto& downloading = StatePanel(ub, card, "Downloading", "Downloading level", "The next hill is on its way.", nullptr);
    auto& slider = ub.CreateSlider(downloading, "Progress", Green);
    Place(slider.GetGameObject(), {0, -70}, {720, 64});
    // The slider only displays progress: input is turned off and the drag handle, if there is one,
    // is hidden.
    slider.SetInteractable(false);
    if (auto* handle = slider.GetGameObject().FindChild("HandleArea")) handle->SetActive(false);
    auto& label = ub.CreateText(downloading, "ProgressLabel", "", 40, Ink);
    Place(label.GetGameObject(), {0, -170}, {720, 70});
    auto& failed = StatePanel(ub, card, "Failed", "Download failed", "Check your connection and try again.", &retry);
    auto& outOfSpace = StatePanel(ub, card, "OutOfSpace", "Not enough space", "Free some storage on your device and try again.",
                                  &retry);
    // Refresh works through these references alone, so each panel, the bar and the label must be
    // assigned here to be updated.
    popup._content = &content;
    popup._downloadingState = &downloading;
    popup._failedState = &failed;
    popup._outOfSpaceState = &outOfSpace;
    popup._progressSlider = &slider;
    popup._progressText = &label;
    popup.SetRetryButtons(retry);
    // Starts hidden; Show switches the content on.
    content.SetActive(false);
}

} // namespace

LevelDownloadPopup& LevelDownloadPopup::EnsureInstance(Engine::Runtime& runtime, Engine::AssetLoader* assets) {
    auto* holder = runtime.GetSystem<LevelDownloadPopupHolder>();
    if (!holder) holder = &runtime.AddSystem<LevelDownloadPopupHolder>();
    // The reference comes back empty once the popup has been destroyed, and a new one is then made
    // and stored in the same holder.
    if (auto* existing = holder->popup.Get()) return *static_cast<LevelDownloadPopup*>(existing);
    auto& made = Make(runtime, assets);
    holder->popup = Engine::Ref<Engine::Component>(&made);
    return made;
}

LevelDownloadPopup& LevelDownloadPopup::Make(Engine::Runtime& runtime, Engine::AssetLoader* assets) {
    auto& persistent = runtime.Scenes().PersistentScene();
    auto* ui = runtime.GetSystem<Engine::UiSystem>();
    // Drawing by code needs a UI system and is chosen only when no template can be located. A
    // template wins even when the UI system is present.
    if (ui && !(assets && !assets->ResourceLocations(TemplateKey).empty())) {
        Engine::UiBuilder ub(ui->DefaultFont(), ui->Icons());
        auto& canvas = ub.CreateCanvas(persistent, "LevelDownloadPopupRoot", {1080, 1920}, 0.5f, SortOrder);
        auto& popup = canvas.AddComponent<LevelDownloadPopup>();
        BuildView(popup, ub, canvas);
        return popup;
    }
    auto& holder = persistent.CreateObject("LevelDownloadPopupRoot");
    if (assets && !assets->ResourceLocations(TemplateKey).empty()) assets->InstantiatePrefab(TemplateKey, holder);
    // A template that contains no popup component falls through to the bare objects below, so the
    // function still returns a popup.
    if (auto* shipped = holder.GetComponentInChildren<LevelDownloadPopup>(true)) return *shipped;
    // No UI to draw with (a bare runtime): the states alone.
    auto& popup = holder.CreateChild("LevelDownloadPopup").AddComponent<LevelDownloadPopup>();
    auto& content = popup.GetGameObject().CreateChild("Content");
    // The slider and text references stay empty here; Refresh skips them but still computes the
    // fill and the label string.
    popup._content = &content;
    popup._downloadingState = &content.CreateChild("Downloading");
    popup._failedState = &content.CreateChild("Failed");
    popup._outOfSpaceState = &content.CreateChild("OutOfSpace");
    content.SetActive(false);
    return popup;
}

// Keeps a borrowed pointer, so the service must call for Hide before it goes away, as
// LevelDownloadService does in its destructor. Showing another service replaces the first. The
// immediate Refresh avoids a frame with the panels of an earlier download.
void LevelDownloadPopup::Show(ILevelDownloadService& service) {
    _service = &service;
    SetActive(_content, true);
    Refresh();
}

void LevelDownloadPopup::Hide() {
    SetActive(_content, false);
    // Clearing the pointer is what stops the polling in LateUpdate and makes later retry clicks do
    // nothing.
    _service = nullptr;
}

void LevelDownloadPopup::OnRetryClicked() {
    if (_service) _service->RequestRetry();
}

void LevelDownloadPopup::SetRetryButtons(const std::vector<Engine::Button*>& buttons) {
    for (auto* button : buttons) {
        // The listener holds a reference rather than a raw pointer and looks the popup up at each
        // click, so a click after its destruction is ignored.
        Engine::Ref<Engine::Component> self(this);
        // The buttons are the popup's own children and go with it.
        button->OnClick.AddPersistentListener([self] {
            if (auto* popup = static_cast<LevelDownloadPopup*>(self.Get())) popup->OnRetryClicked();
        });
    }
}

void LevelDownloadPopup::LateUpdate() {
    if (_service) Refresh();
}

// Needs a service, which both callers make sure of. The three conditions exclude each other, so
// exactly one panel is chosen; running out of space counts only together with a failure.
void LevelDownloadPopup::Refresh() {
    const auto state = _service->State();
    SetActive(_downloadingState, !state.HasFailed);
    SetActive(_failedState, state.HasFailed && !state.IsOutOfSpace);
    SetActive(_outOfSpaceState, state.HasFailed && state.IsOutOfSpace);
    // After a failure the fill and label keep their last values, since their panel is hidden
    // anyway.
    if (state.HasFailed) return;
    // An unknown or zero total gives an empty bar instead of a division by zero. For example,
    // 5242880 of 20971520 bytes gives a fill of 0.25 and the label "5.0 MB / 20.0 MB".
    _progressFill = state.TotalBytes <= 0
                        ? 0.0f
                        : std::clamp(static_cast<float>(static_cast<double>(state.DownloadedBytes) / state.TotalBytes), 0.0f,
                                     1.0f);
    _progressLabel = fmt::format("{:.1f} MB / {:.1f} MB", static_cast<float>(state.DownloadedBytes / BYTES_IN_MB),
                                 static_cast<float>(state.TotalBytes / BYTES_IN_MB));
    if (auto* slider = _progressSlider.Get()) slider->SetNormalizedValue(_progressFill);
    if (auto* text = _progressText.Get()) text->SetText(_progressLabel);
}

} // namespace Frostmere::Runtime::Features::Levels::Downloading
