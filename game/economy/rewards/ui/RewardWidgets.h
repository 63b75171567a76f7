#pragma once
// The small pieces that show rewards wherever the game lists them: one reward icon with its
// amount, a counter of a currency or of perk time, a row of icons for a group, and the tint of a
// reward pad (upcoming, claimable, claimed).
#include "game/economy/customization/CataloguesFwd.h"
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiObjectPool.h"
#include "engine/ui/UiTypes.h"
#include "game/economy/rewards/RewardModel.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine {
class SpriteAtlas;
} // namespace Engine

namespace Frostmere::UI {
class ScreenKit;
}

namespace Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary {
class SpriteLibraryService;
}

namespace Frostmere::Runtime::Features::Rewards {

class RewardGranterService;
using Game::Scripts::Runtime::Core::UI::SpritesLibrary::SpriteLibraryService;

// What the widgets draw with: the sprite library, the skin catalogue (skin icons) and the atlas.
struct RewardVisuals {
    const SpriteLibraryService* sprites = nullptr;
    const Customization::SkinsDatabase* skins = nullptr;
    const Engine::SpriteAtlas* atlas = nullptr;
    static RewardVisuals From(Engine::Container& container, const Engine::Component& owner);
};

// The anchored position that puts a rectangle's pivot on a world point (its parent lays it out
// from its anchored position, so moving its transform alone would not hold).
Engine::Vector2 AnchoredPositionAt(const Engine::RectTransform& rect, Engine::Vector3 world);

// Hours and minutes of a perk counter: "2H 30M", "1H", "45M" (under a minute shows "0M").
std::string DurationText(std::int64_t seconds);

class RewardWidget final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr float SkinCharacterCenterOffset = 0.057f;
    const char* TypeName() const override { return "RewardWidget"; }
    // An icon over its amount in a square slot of `size`.
    static RewardWidget& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent, float size, bool tappable);

    void Inject(Engine::Container& container) override { Construct(RewardVisuals::From(container, *this)); }
    void Construct(RewardVisuals visuals) { _visuals = visuals; }

    void Setup(const RewardEntry& entry, bool skinAsSilhouette);
    void SetupChest(ChestType chestType, const std::string& label, std::function<void()> onTapped);
    void Hide();
    Engine::Task<void> PlayAppearAsync(Engine::CancellationToken cancellation = {});
    Engine::RectTransform& IconRect() const;
    Engine::RectTransform& TooltipAnchor() const;
    Engine::Image& Icon() const { return *_icon; }
    Engine::Text& AmountLabel() const { return *_amountLabel; }
    bool IsTappable() const;
    bool SilhouetteApplied() const { return _silhouetteApplied; }

    void Awake() override;
    void OnDestroy() override;

    float _appearDuration = 0.25f;
    float _skinIconScale = 1.35f;
    Engine::Color _skinSilhouetteColor{0, 0, 0, 1};

private:
    void PlaceIcon(bool centerWithoutLabel);
    void SetSilhouette(bool silhouette);
    void SetTappable(std::function<void()> onTapped);

    RewardVisuals _visuals;
    Engine::Ref<Engine::Image> _icon;
    Engine::Ref<Engine::Text> _amountLabel;
    Engine::Ref<Engine::Button> _tapButton;
    Engine::Ref<Engine::RectTransform> _tooltipAnchor;
    std::function<void()> _onTapped;
    std::optional<Engine::Vector2> _iconTemplatePosition, _iconTemplateSize;
    bool _silhouetteApplied = false;
    Engine::Color _iconColorBeforeSilhouette{1, 1, 1, 1};
    Engine::Tween _appear;
};

class CurrencyWidget final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "CurrencyWidget"; }
    static CurrencyWidget& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent);

    void Inject(Engine::Container& container) override { Construct(RewardVisuals::From(container, *this)); }
    void Construct(RewardVisuals visuals) { _visuals = visuals; }

    void Setup(RewardType type, std::int32_t startAmount, bool isDurationAmount);
    void BumpAndIncrement(std::int32_t amount);
    void AnimateTo(std::int32_t targetAmount);
    void SetAmount(float value);
    void StopBeforeReturnToPool();
    void Hide();
    void PlayAppear(float duration);
    Engine::RectTransform& IconRect() const;
    std::int32_t DisplayedValue() const { return _displayedValue; }
    const std::string& ShownText() const;

    float _counterDuration = 1;

private:
    std::string ValueText(double value) const;

    RewardVisuals _visuals;
    Engine::Ref<Engine::Image> _icon;
    Engine::Ref<Engine::Text> _amountLabel;
    std::int32_t _displayedValue = 0;
    float _currentVisualValue = 0;
    Engine::Tween _counterTween;
    bool _isDurationFormat = false;
};

class LiveOpsRewardEntryWidget final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr const char* ChestLabel = "x1";
    const char* TypeName() const override { return "LiveOpsRewardEntryWidget"; }
    using ChestTapped = std::function<void(Engine::RectTransform& anchor, const RewardEntry& entry)>;

    void Inject(Engine::Container& container) override { Construct(RewardVisuals::From(container, *this)); }
    void Construct(RewardVisuals visuals) { _visuals = visuals; }
    // The cell template: a kit and the slot size of one widget.
    void SetTemplate(Frostmere::UI::ScreenKit* kit, float slotSize) {
        _kit = kit;
        _slotSize = slotSize;
    }

    void Setup(const LiveOpsReward* reward, const RewardGranterService& granterService, bool showChestContent,
               ChestTapped onChestTapped, bool skinAsSilhouette);
    bool TryGetIconRect(RewardType type, Engine::RectTransform*& iconRect) const;
    const std::vector<RewardWidget*>& ActiveWidgets() const { return _activeWidgets; }

private:
    RewardVisuals _visuals;
    Frostmere::UI::ScreenKit* _kit = nullptr;
    float _slotSize = 120;
    std::unique_ptr<Engine::UiObjectPool> _pool;
    std::vector<RewardWidget*> _activeWidgets;
    std::map<RewardType, RewardWidget*> _activeWidgetsByRewardType;
};

class RewardPadStateTint final : public Engine::Component {
public:
    const char* TypeName() const override { return "RewardPadStateTint"; }
    void SetClaimable(bool claimable);
    void SetClaimed(bool claimed);

    Engine::Ref<Engine::Image> _background;
    Engine::Color _upcomingColor{12 / 255.0f, 59 / 255.0f, 128 / 255.0f, 1};
    Engine::Color _claimableColor{0, 111 / 255.0f, 0, 1};
    Engine::Ref<Engine::CanvasGroup> _claimedContent;
    Engine::Ref<Engine::GameObject> _checkmark;
    float _claimedAlpha = 0.2f;
};

} // namespace Frostmere::Runtime::Features::Rewards
