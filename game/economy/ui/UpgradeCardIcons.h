#pragma once
// The picture on an upgrade card: one icon per visual level of the upgrade. A new look winds up
// (the icon shrinks and trembles), swaps, and springs back; the card's cycle stays held until
// then, so the card's points and labels change only once the new icon is in.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "game/shell/events/UpgradeEvents.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/UpgradeType.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Image;
class SpriteAtlas;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
class UpgradesManager;
} // namespace Frostmere

namespace Frostmere::UI {

class UpgradeCardIcons final : public Engine::Component {
public:
    // A sprite of the atlas, tinted.
    struct Icon {
        std::string sprite;
        Engine::Color tint{1, 1, 1, 1};
        bool operator==(const Icon&) const = default;
    };
    static constexpr float WindUpSeconds = 1.25f;
    static constexpr float SpringBackSeconds = 0.15f;

    const char* TypeName() const override { return "UpgradeCardIcons"; }
    // A card already shown starts following its upgrade at once.
    void Setup(UpgradesManager& manager, const Engine::SpriteAtlas* sprites);

    UpgradeType upgradeType = UpgradeType::Slingshot;
    std::vector<Icon> icons;
    Engine::Image* image = nullptr;
    AudioClipAsset* upgradeSound = nullptr;
    AudioClipAsset* upgradeBeginSound = nullptr;
    int lvlOffset = 0;
    CallbackList<> OnUpgraded;

    // The visual level shown, -1 before the first.
    int Level() const { return _lvl; }
    bool HoldsCycle() const { return static_cast<bool>(_cycleLease); }
    bool IsAnimating() const { return _sequence.IsActive(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Refresh();
    std::vector<Icon> Sprites() const;
    void Show(const Icon& icon);
    void ReleaseCycle() { _cycleLease.reset(); }

    UpgradesManager* _manager = nullptr;
    const Engine::SpriteAtlas* _sprites = nullptr;
    int _lvl = -1;
    std::vector<Icon> _lastIcons;
    bool _first = true;
    Engine::Sequence _sequence;
    Engine::Tween _shake;
    std::unique_ptr<Upgrades::CycleCompleteHandle::Lease> _cycleLease;
    std::vector<Engine::Connection> _subscriptions;
};

} // namespace Frostmere::UI
