#pragma once
// The victory tally's screen, drawn by code: the title, the coin and gem boxes on their
// background, the row of bonus cards, the triple slot and Continue, the blinking skip hint, a
// full-screen tap catcher and the effects layer above it all. It does what the presenter asks and
// keeps the tweens it starts so that it can stop them.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/ui/tally/BonusCardView.h"
#include "game/ui/tally/VictoryItemPool.h"
#include "game/ui/tally/VictoryScreenFx.h"
#include "game/ui/tally/VictoryTallyPresenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
class SpriteAtlas;
} // namespace Engine
namespace Frostmere::UI {
class ScreenKit;
class TweenButton;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::UI::GameOver {

class VictoryTallyWindow;

// The opening: the panel, the boxes, the triple slot, the row and Continue grow in, the boxes count up.
class VictoryOpeningReveal {
public:
    static constexpr float OvershootAt = 0.6f, OvershootScale = 1.15f;
    VictoryOpeningReveal(std::vector<Engine::GameObject*> targets, const Engine::Component& owner);
    // Targets in order: reward panel, coin box, gem box, triple slot, bonus row, Continue.
    void Play(const VictoryTallyTimings& timings, std::function<void(std::int32_t)> setCoins, std::int32_t baseCoins,
              std::function<void(std::int32_t)> setGems, std::int32_t baseGems, bool tripleVisible, bool bonusRowVisible,
              int cardCount);
    void Complete();
    void Stop();
    void ResetScales();
    static float Scale(float t);
    static float ContinueRevealAt(const VictoryTallyTimings& timings, int cardCount);

private:
    void Reveal(Engine::GameObject* target, float delay, float duration);
    void CountUp(std::function<void(std::int32_t)> setter, std::int32_t amount, float delay, float duration);

    std::vector<Engine::Ref<Engine::GameObject>> _targets;
    Engine::Ref<Engine::Component> _owner;
    std::vector<Engine::Tween> _tweens;
};

class VictoryTallyView final : public Engine::Component, public IVictoryTallyView {
public:
    static constexpr const char* OfferTitle = "You got";
    static constexpr const char* OfferBonusLabel = "Bonuses to be applied";
    static constexpr float NudgeCycle = 1.8f, PopScale = 1.16f, SkipHintBlinkDuration = 0.8f;

    const char* TypeName() const override { return "VictoryTallyView"; }

    // Builds the screen under the window's object and binds its buttons to the window.
    static VictoryTallyView& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& windowObject, VictoryTallyWindow& window);
    // Where the totals land in the currency bar (a burst plays there); none without the bar.
    void SetHudTargets(std::function<Engine::RectTransform*(bool isGem)> targets) override { _hudTargets = std::move(targets); }
    void SetHaptic(std::function<void()> light) override { _lightHaptic = std::move(light); }

    void ResetToOffer(Currency* coins, Currency* gems, const VictoryTallyInput& input, const VictoryTallyOffer& offer) override;
    void SetBonusRowVisible(bool visible) override;
    IVictoryBonusCard* AddCard(const VictoryBonusConfig& config, const VictoryBonusStep& step, bool inFront,
                               const std::optional<std::string>& label) override;
    void RefreshBonusRow(bool animated) override;
    IVictoryBonusCard* CardFor(const std::string& bonusId) override;
    void PlayOpeningReveal(const VictoryTallyTimings& timings, std::int32_t baseCoins, std::int32_t baseGems, bool tripleVisible,
                           bool bonusRowVisible) override;
    void CompleteOpening() override;
    void HideContinueNow() override;
    void LockTripleButton() override;
    void RestoreOfferButtons(bool tripleOffered) override;
    float CollapseTripleButton(float duration) override;
    void HideTripleNow() override;
    bool IsTripleButtonVisible() const override;
    float FadeTripleButton(float duration) override;
    void StopAnimations() override;
    void ClearChips() override;
    void SetSkipHintVisible(bool visible) override;
    void SetTitle(const std::string& title, float flipOut, float flipIn) override;
    void SetBonusLabel(const std::string& label) override;
    bool SpawnChip(IVictoryBonusCard* card, bool isGem, std::int32_t amount, float duration) override;
    void CompleteChips() override;
    void SetCoinValue(std::int32_t value) override;
    void SetGemValue(std::int32_t value) override;
    void SetFinalGlow(bool visible) override;
    void PopRewardPanel(float duration) override;
    float PlayClose(float duration, float slide, float scale) override;
    void HideContent() override;
    void PlayImpact(const VictoryBonusConfig& config, IVictoryBonusCard* card, const VictoryBonusStep& step,
                    bool strong) override;
    void PlayPop(const VictoryBonusConfig& config) override;
    void PlayHudLanding(bool isGem) override;
    const Engine::RectTransform* BoxRect(bool isGem) const override;

    void ShowContinue();
    void ShowTripleButton(std::int32_t bonusMultiplier, std::int32_t totalMultiplier);
    void ClearCards();

    // The row as shown, left to right.
    const std::vector<BonusCardView*>& Cards() const { return _order; }
    Engine::Text* CoinText() const { return _coinText.Get(); }
    Engine::Text* GemText() const { return _gemText.Get(); }
    Frostmere::UI::TweenButton* TripleButton() const { return _triple.Get(); }
    Frostmere::UI::TweenButton* TripleBonusButton() const { return _tripleBonus.Get(); }
    Frostmere::UI::TweenButton* ContinueButton() const { return _continue.Get(); }
    VictoryScreenFx* Fx() const { return _fx.Get(); }
    VictoryTripleButtonSlot* TripleSlot() const { return _tripleSlot.get(); }
    float BonusRowWidth() const;
    bool ShowingTally() const { return _showingTally; }
    int ActiveChips() const { return static_cast<int>(_chips ? _chips->Active().size() : 0); }

    // Preferred width of a row of n cards (0 for none).
    static float RowWidth(int cards, float cardWidth, float spacing, float padding, float minWidth);
    // The nudge's scale and turn at t of its cycle.
    static std::pair<float, float> NudgeAt(float t);

    float _bonusRowMinWidth = 560, _bonusRowPadding = 40, _bonusRowResizeDuration = 0.25f;
    Engine::Color _coinImpactTint{1, 0.92f, 0.45f, 1}, _gemImpactTint{1, 0.62f, 0.96f, 1};
    Engine::Vector2 _rewardBackgroundOfferSize{700, 132}, _rewardBackgroundIdleSize{660, 120},
        _rewardBackgroundTallySize{700, 132};
    float _rewardTallyOffsetX = 0;

private:
    Engine::TweenManager* Tweens() const;
    void LayoutRow();
    void ResizeRewardBackground(bool withOffer, float duration);
    void StartNudge();
    void StopNudge();
    void Pop(Engine::GameObject& target, float duration);
    VictoryOpeningReveal& Opening();
    VictoryLandingImpact& Landing();

    Engine::Ref<Engine::Text> _title, _coinText, _gemText, _bonusLabel;
    Engine::Ref<Engine::CanvasGroup> _skipHint, _content;
    Engine::Ref<Engine::GameObject> _rewardPanel, _coinBox, _gemBox, _row, _cardsParent, _tripleSlotObject;
    Engine::Ref<Engine::Image> _finalGlow, _rewardBackground;
    Engine::Ref<Engine::RectTransform> _rewardContent, _chipLayer;
    Engine::Ref<Frostmere::UI::TweenButton> _triple, _tripleBonus, _continue;
    Engine::Ref<Engine::Text> _tripleBonusLabel, _tripleTotalLabel;
    Engine::Ref<VictoryScreenFx> _fx;
    const Engine::SpriteAtlas* _sprites = nullptr;
    std::unique_ptr<VictoryItemPool<BonusCardView>> _cards;
    std::unique_ptr<VictoryItemPool<VictoryFlyingChip>> _chips;
    std::unique_ptr<VictoryOpeningReveal> _opening;
    std::unique_ptr<VictoryLandingImpact> _landing;
    std::unique_ptr<VictoryTripleButtonSlot> _tripleSlot;
    std::vector<BonusCardView*> _order;
    std::vector<Engine::Tween> _chipFlights;
    Engine::Tween _bonusRowWidthTween, _nudge, _skipBlink, _titleTween, _rewardBackgroundTween;
    std::function<Engine::RectTransform*(bool)> _hudTargets;
    std::function<void()> _lightHaptic;
    bool _showingTally = false, _tripleUsesBonusButton = false;
    Engine::Vector2 _contentRestPosition{0, 0};
    bool _hasContentRest = false;
    float _cardWidth = 0, _cardSpacing = 0;
};

} // namespace Frostmere::Runtime::UI::GameOver
