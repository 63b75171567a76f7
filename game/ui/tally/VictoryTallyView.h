#pragma once
// The victory tally's screen, drawn by code: the title, the coin and gem boxes, the row of bonus
// cards, the triple and continue buttons, the skip hint and a full-screen tap catcher.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/ui/tally/VictoryTallyPresenter.h"

#include <memory>
#include <vector>

namespace Frostmere::UI {
class ScreenKit;
class TweenButton;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::UI::GameOver {

class VictoryTallyWindow;

// One card: a badge panel with the bonus name and its multiplier (or flat amount).
class BonusCardView final : public IVictoryBonusCard {
public:
    BonusCardView(Engine::GameObject& root, Engine::Text& label, Engine::Text& value);
    void Assign(const VictoryBonusConfig& config, const VictoryBonusStep& step, const std::optional<std::string>& label);
    void Clear();
    const std::string& BonusId() const override { return _id; }
    VictoryRevealStyle RevealStyle() const override { return _style; }
    void PlayReveal(float delay, float duration, float slamDuration) override;
    void PlaySlam(float duration, float delay) override;
    void CompleteAnimations() override;
    void ShowTimer(std::chrono::seconds timeLeft) override;
    void SetLifted(bool lifted) override;
    void MarkDone() override;
    Engine::GameObject& Root() const { return *_root.Get(); }
    bool Lifted() const { return _lifted; }
    bool Done() const { return _done; }

private:
    Engine::Ref<Engine::GameObject> _root;
    Engine::Ref<Engine::Text> _label, _value;
    std::string _id;
    VictoryRevealStyle _style = VictoryRevealStyle::Pop;
    bool _lifted = false, _done = false;
};

class VictoryTallyView final : public Engine::Component, public IVictoryTallyView {
public:
    const char* TypeName() const override { return "VictoryTallyView"; }

    // Builds the screen under the window's object and binds its buttons to the window.
    static VictoryTallyView& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& windowObject, VictoryTallyWindow& window);

    void ResetToOffer(Currency* coins, Currency* gems, const VictoryTallyInput& input, const VictoryTallyOffer& offer) override;
    void SetBonusRowVisible(bool visible) override;
    IVictoryBonusCard* AddCard(const VictoryBonusConfig& config, const VictoryBonusStep& step, bool inFront,
                               const std::optional<std::string>& label) override;
    void RefreshBonusRow(bool animated) override;
    IVictoryBonusCard* CardFor(const std::string& bonusId) override;
    void PlayOpeningReveal(const VictoryTallyTimings&, std::int32_t baseCoins, std::int32_t baseGems, bool tripleVisible,
                           bool bonusRowVisible) override;
    void CompleteOpening() override {}
    void HideContinueNow() override;
    void LockTripleButton() override;
    void RestoreOfferButtons(bool tripleOffered) override;
    float CollapseTripleButton(float duration) override;
    void HideTripleNow() override;
    bool IsTripleButtonVisible() const override;
    float FadeTripleButton(float duration) override;
    void StopAnimations() override {}
    void ClearChips() override {}
    void SetSkipHintVisible(bool visible) override;
    void SetTitle(const std::string& title, float, float) override;
    void SetBonusLabel(const std::string& label) override;
    bool SpawnChip(IVictoryBonusCard*, bool, std::int32_t, float) override { return false; }
    void CompleteChips() override {}
    void SetCoinValue(std::int32_t value) override;
    void SetGemValue(std::int32_t value) override;
    void SetFinalGlow(bool) override {}
    void PopRewardPanel(float) override {}
    float PlayClose(float duration, float, float) override { return duration; }
    void HideContent() override {}
    void PlayImpact(const VictoryBonusConfig&, IVictoryBonusCard*, const VictoryBonusStep&, bool) override {}
    void PlayPop(const VictoryBonusConfig&) override {}
    void PlayHudLanding(bool) override {}

    const std::vector<BonusCardView*>& Cards() const { return _order; }
    Engine::Text* CoinText() const { return _coinText.Get(); }
    Engine::Text* GemText() const { return _gemText.Get(); }
    Frostmere::UI::TweenButton* TripleButton() const { return _triple; }
    Frostmere::UI::TweenButton* ContinueButton() const { return _continue; }

private:
    void Layout();

    Frostmere::UI::ScreenKit* _kit = nullptr;
    Engine::Ref<Engine::Text> _title, _coinText, _gemText, _bonusLabel, _skipHint;
    Engine::Ref<Engine::GameObject> _row;
    Frostmere::UI::TweenButton* _triple = nullptr;
    Frostmere::UI::TweenButton* _continue = nullptr;
    std::vector<std::unique_ptr<BonusCardView>> _cards; // the slots, built once
    std::vector<BonusCardView*> _order;                 // the row as shown, left to right
    bool _tripleLocked = false;
};

} // namespace Frostmere::Runtime::UI::GameOver
