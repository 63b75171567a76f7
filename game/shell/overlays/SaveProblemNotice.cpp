/*
 * Shows or hides a banner as LocalStorage reports whether saving works. Awake subscribes to the
 * changes and applies the present state, and AddTo adds the component and, given a UI system,
 * builds its banner.
 */
#include "game/shell/overlays/SaveProblemNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

void SaveProblemNotice::Awake() {
    // The callback holds this, so the connection must not outlive the component; OnDestroy
    // releases it.
    _subscription = LocalStorage::AddOnSavingChanged([this](bool saving) { Show(!saving); });
    // The subscription is for changes, so a failure that began earlier has to be read here.
    Show(!LocalStorage::IsSaving());
}

void SaveProblemNotice::OnDestroy() { _subscription.Release(); }

void SaveProblemNotice::Show(bool show) {
    if (Banner) Banner->SetActive(show);
    // Logged on the step from hidden to shown, so repeated failure reports add no further lines.
    if (show && !_shown) Engine::Log::Info("[SaveProblemNotice] Showing: {}", Message);
    _shown = show;
}

SaveProblemNotice& SaveProblemNotice::AddTo(Engine::GameObject& object, Engine::UiSystem* ui) {
    auto& notice = object.AddComponent<SaveProblemNotice>();
    if (ui) {
        Engine::Scene& scene = object.GetScene();
        Engine::UiBuilder ub(ui->DefaultFont(), ui->Icons());
        // Above the loading overlay, so it shows from the first frame of the game scene.
        auto& canvas = ub.CreateCanvas(scene, "SaveProblemBanner", {1080, 1920}, 0.5f, 2000, 0);
        auto& strip = ub.CreateImage(canvas, "Strip", "", {0.55f, 0.1f, 0.08f, 0.92f});
        auto* rect = strip.GetGameObject().GetComponent<Engine::RectTransform>();
        // Anchored along the whole top edge with the pivot on it, so the size delta {0, 150} makes
        // a strip as wide as the canvas and 150 units high.
        rect->SetAnchors({0, 1}, {1, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetAnchoredPosition({0, 0});
        rect->SetSizeDelta({0, 150});
        auto& text = ub.CreateText(strip.GetGameObject(), "Text", Message, 30);
        text.GetGameObject().GetComponent<Engine::RectTransform>()->Stretch();
        canvas.SetActive(false);
        notice.Banner = &canvas;
    }
    return notice;
}

} // namespace Frostmere
