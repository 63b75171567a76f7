/*
 * Picks an upgrade card's icon from the number of cycles its level has passed, and animates the
 * step to a higher one. The manager's cycle event takes a lease on the cycle's handle; the level
 * event then runs Refresh, which chooses the icon and plays the change. The animation gives the
 * lease back once the new icon has sprung to full size. Disabling or destroying the card gives it
 * back too.
 */
#include "game/economy/ui/UpgradeCardIcons.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/UiTweens.h"

#include <algorithm>

namespace Frostmere::UI {

void UpgradeCardIcons::Setup(UpgradesManager& manager, const Engine::SpriteAtlas* sprites) {
    const bool following = !_subscriptions.empty();
    _manager = &manager;
    _sprites = sprites;
    // Skipped when already subscribed, since a second OnEnable would add every listener twice.
    if (!following && IsActiveAndEnabled()) OnEnable();
}

void UpgradeCardIcons::OnEnable() {
    if (!_manager) return;
    _subscriptions.push_back(_manager->OnUpgradeUpdated.Add([this](UpgradeType type, std::int32_t, bool) {
        if (type == upgradeType) Refresh();
    }));
    _subscriptions.push_back(
        _manager->OnUpgradeCycleComplete.Add([this](UpgradeType type, std::shared_ptr<Upgrades::CycleCompleteHandle> handle) {
            // Taken before the level changes, so the card waits for the new icon.
            if (type == upgradeType && handle) _cycleLease = handle->Acquire();
        }));
    if (_manager->GetUpgradeByType(upgradeType)) Refresh();
}

void UpgradeCardIcons::OnDisable() {
    _subscriptions.clear();
    ReleaseCycle();
}

void UpgradeCardIcons::OnDestroy() {
    _shake.Kill(false);
    // The sequence's callbacks capture this component, so they must not outlive it.
    _sequence.Kill(false);
    ReleaseCycle();
}

std::vector<UpgradeCardIcons::Icon> UpgradeCardIcons::Sprites() const {
    UpgradePrefsInt* upgrade = _manager ? _manager->GetUpgradeByType(upgradeType) : nullptr;
    const Currency* soft = upgrade ? upgrade->SoftCurrency() : nullptr;
    // Icons named by the upgrade's soft currency replace the card's own list, untinted.
    if (!soft || soft->UpgradeIcons.empty()) return icons;
    std::vector<Icon> own;
    for (const std::string& name : soft->UpgradeIcons) own.push_back({name, {1, 1, 1, 1}});
    return own;
}

void UpgradeCardIcons::Show(const Icon& icon) {
    if (!image) return;
    // A name the atlas lacks leaves the old sprite in place, though the tint below still applies.
    if (_sprites)
        if (const auto* sprite = _sprites->Find(icon.sprite)) image->SetSprite(sprite);
    image->SetColor(icon.tint);
}

void UpgradeCardIcons::Refresh() {
    // Ends a change still playing, so two sequences never scale the same icon at once.
    _sequence.Complete();
    UpgradePrefsInt* upgrade = _manager ? _manager->GetUpgradeByType(upgradeType) : nullptr;
    if (!upgrade) return;
    const std::vector<Icon> sprites = Sprites();
    if (sprites.empty()) return;
    const int cycle = std::max(1, upgrade->CycleSize());
    // With lvlOffset 0 and a cycle of 10, level 10 gives raw 9 and icon 0, and level 11 gives raw
    // 10 and icon 1. Level 0 gives raw -1, which clamps to icon 0; levels beyond the list keep the
    // last icon.
    const int raw = upgrade->Value() + lvlOffset - 1;
    const int next = std::clamp(raw < 0 ? -1 : raw / cycle, 0, static_cast<int>(sprites.size()) - 1);
    // The lists are compared too, because a change of currency can alter the picture while the
    // index stays the same.
    if (next == _lvl && sprites == _lastIcons) {
        ReleaseCycle();
        return;
    }
    auto* tweens = image ? Tweens::Of(*this) : nullptr;
    // The first display, a drop in level and a changed list at the same index swap the picture
    // without animation.
    if (_lvl >= next || _first) {
        Show(sprites[static_cast<std::size_t>(next)]);
    } else if (upgradeBeginSound && tweens) {
        AudioExtension::Play(upgradeBeginSound);
        Engine::GameObject& icon = image->GetGameObject();
        // Copied because the local list is gone by the time the callback runs.
        const Icon shown = sprites[static_cast<std::size_t>(next)];
        _sequence = tweens->MakeSequence();
        _sequence.Append(Tweens::Scale(*tweens, icon, Engine::Vector3(0.85f), WindUpSeconds).SetEase(Engine::Ease::OutSine));
        _sequence.AppendCallback([this, shown] {
            Show(shown);
            if (upgradeSound) AudioExtension::Play(upgradeSound);
        });
        _sequence.Append(Tweens::Scale(*tweens, icon, Engine::Vector3(1), SpringBackSeconds).SetEase(Engine::Ease::InQuart));
        // Placed ahead of the closing punch, so the cycle isn't held up for that last flourish.
        _sequence.AppendCallback([this] {
            ReleaseCycle();
            OnUpgraded();
        });
        _sequence.Append(Tweens::PunchScale(*tweens, icon, Engine::Vector3(0.15f), 0.25f));
        _sequence.SetTarget(Engine::Ref<Engine::Object>(&icon));
        _shake.Kill(true);
        // The shake runs beside the sequence for the length of the wind-up, and its accessors
        // check this reference in case the icon goes first.
        Engine::Ref<Engine::GameObject> target(&icon);
        _shake = tweens->Shake([target] { return target ? Engine::Vector3(0, 0, Tweens::AngleZ(*target)) : Engine::Vector3(0); },
                               [target](const Engine::Vector3& v) {
                                   if (target) Tweens::SetAngleZ(*target, v.z);
                               },
                               WindUpSeconds, Engine::Vector3(0, 0, 5), 13, 90.0f, false);
        _shake.SetTarget(Engine::Ref<Engine::Object>(&icon));
    } else {
        // Held until a later refresh finds the icon unchanged, or the card goes.
        Show(sprites[static_cast<std::size_t>(next)]);
    }
    _lastIcons = sprites;
    // Recorded while the animation may still be playing, so a repeated event for the same level
    // doesn't start it again.
    _lvl = next;
    _first = false;
}

} // namespace Frostmere::UI
