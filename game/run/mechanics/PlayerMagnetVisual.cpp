/*
 * Turns the magnet's on/off callback into a fade. SetActive records a start, an end and a zeroed
 * clock, Update moves the intensity along an eased curve, and SetVignette applies each value to
 * the glow's scale and to the overlay's alpha and visibility. Subscription follows the component's
 * enabled state, and BuildVignette can create the overlay with a texture painted in code. The glow
 * and overlay references may be empty, so each is tested before use.
 */
#include "game/run/mechanics/PlayerMagnetVisual.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTexture.h"
#include "game/run/mechanics/PlayerMagnetSystem.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::Player::Mechanics {

void PlayerMagnetVisual::Inject(Engine::Container& container) {
    // Optional: a rider without the magnet mechanics never glows.
    if (!_magnetSystem) Construct(container.TryResolve<PlayerMagnetSystem>());
}

void PlayerMagnetVisual::Construct(PlayerMagnetSystem* magnetSystem) {
    // The old connection has to go before the pointer changes: Subscribe does nothing while one is
    // connected and would leave the visual listening to the former system.
    Unsubscribe();
    _magnetSystem = magnetSystem;
    if (IsActiveAndEnabled()) Subscribe();
}

void PlayerMagnetVisual::Subscribe() {
    if (_magnetSystem && !_stateConnection.Connected())
        _stateConnection = _magnetSystem->OnStateChanged.Add([this](bool on) { SetActive(on); });
}

void PlayerMagnetVisual::Unsubscribe() { _stateConnection.Release(); }

void PlayerMagnetVisual::OnEnable() { Subscribe(); }

void PlayerMagnetVisual::OnDisable() {
    Unsubscribe();
    SetActive(false);
}

std::shared_ptr<Engine::UiTexture> PlayerMagnetVisual::VignetteTexture(int size) {
    // Captures the size by value, so the closure given to Seal does not depend on this call's
    // parameters.
    auto paint = [size](Engine::UiTexture& texture) {
        const float half = static_cast<float>(size) * 0.5f;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Distance from the middle, 1 at the edges' midpoints; clear inside 0.55, full at the corners.
                const float dx = (static_cast<float>(x) + 0.5f - half) / half;
                const float dy = (static_cast<float>(y) + 0.5f - half) / half;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float t = std::clamp((d - 0.55f) / (1.3f - 0.55f), 0.0f, 1.0f);
                std::uint8_t* p = texture.Pixel(x, y);
                p[0] = 40;
                p[1] = 110;
                p[2] = 235;
                // Smoothstep between the two distances: at d = 1, t is 0.6 and the alpha is 255 ×
                // 0.648, rounded to 165.
                p[3] = static_cast<std::uint8_t>(std::lround(255.0f * t * t * (3 - 2 * t)));
            }
        }
    };
    auto texture = Engine::UiTexture::Create(size, size, "magnet_vignette");
    paint(*texture);
    texture->MarkChanged();
    texture->Seal(std::move(paint));
    return texture;
}

void PlayerMagnetVisual::BuildVignette(Engine::GameObject& root, PlayerMagnetVisual& visual) {
    root.AddComponent<Engine::RectTransform>();
    root.AddComponent<Engine::Canvas>().SetSortOrder(-10); // under every screen of the interface
    root.AddComponent<Engine::CanvasScaler>();
    auto& group = root.AddComponent<Engine::CanvasGroup>();
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
    Engine::GameObject& image = root.CreateChild("Vignette");
    image.AddComponent<Engine::RectTransform>().Stretch();
    auto& raw = image.AddComponent<Engine::RawImage>();
    raw.SetTexture(VignetteTexture(128));
    raw.SetRaycastTarget(false);
    visual._vignetteCanvas = &root;
    visual._vignetteIntensityController = &group;
    // Runs after both references are set, so a fresh visual with intensity 0 makes the overlay
    // transparent and switches its object off at once.
    visual.SetVignette(visual._vignetteIntensity);
}

void PlayerMagnetVisual::SetActive(bool isActive) {
    // A repeated call restarts the fade towards the same end.
    _from = _vignetteIntensity;
    _to = isActive ? 1.0f : 0.0f;
    _elapsed = 0;
    // The glow object switches at once; only the intensity is eased.
    if (auto* visual = _visual.Get()) visual->SetActive(isActive);
}

void PlayerMagnetVisual::SetVignette(float value) {
    _vignetteIntensity = std::clamp(value, 0.0f, 1.0f);
    // At intensity 0.5 the glow's scale is 0.7 and, with the default maximum of 0.6, the overlay's
    // alpha is 0.3.
    if (auto* visual = _visual.Get()) visual->GetTransform().SetLocalScale(Engine::Vector3(0.4f + 0.6f * _vignetteIntensity));
    if (auto* group = _vignetteIntensityController.Get()) group->SetAlpha(VignetteAlpha());
    if (auto* canvas = _vignetteCanvas.Get()) {
        const bool shown = _vignetteIntensity > 0;
        if (canvas->ActiveSelf() != shown) canvas->SetActive(shown);
    }
}

void PlayerMagnetVisual::Update() {
    if (_elapsed >= FadeDuration) return;
    // Capping at the duration makes the last step land on t = 1, so a fade-out ends at exactly 0
    // and SetVignette hides the overlay.
    _elapsed = std::min(_elapsed + GetTime().DeltaTime(), FadeDuration);
    const float t = _elapsed / FadeDuration;
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    SetVignette(_from + (_to - _from) * eased);
}

} // namespace Frostmere::Runtime::Features::Player::Mechanics
