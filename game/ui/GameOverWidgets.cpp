/*
 * Writes one reward line and plays the multiplied reward of the score window. The animation pops
 * the multiplier text, punches the window and counts coins and gems from the run's amounts up to
 * the multiplied ones, sending each number to the caller's setters. The tween manager comes from
 * the window's rect; without one the final numbers are written at once. The completion callback is
 * called before the method returns, whichever path was taken.
 */
#include "game/ui/GameOverWidgets.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/UiTweens.h"

namespace Frostmere::Runtime::UI::GameOver {

namespace Tweens = Frostmere::UI::Tweens;
using Engine::Vector3;

void GameOverRewardWidget::Setup(const std::string& prefix, float value, const Currency* currency) {
    // The icon changes only when the image, the currency and the atlas are set and the atlas has
    // the sprite; otherwise the earlier picture stays.
    if (auto* icon = _icon.Get(); icon && currency && _sprites)
        if (const auto* sprite = _sprites->Find(currency->Icon())) icon->SetSprite(sprite);
    // Both formats start from this whole number, so prefix "+" with 1250 gives "+1250" in the
    // plain one.
    const int number = Tweens::RoundHalfEven(value);
    if (auto* text = _text.Get())
        text->SetText(prefix + (_hudNumberFormat ? Extensions::FormatIdleNumber(number) : std::to_string(number)));
}

void StandardGameOverAnimation::AnimateTripleReward(GameOverScoreWindowContext& context,
                                                    const Frostmere::UI::GameOverRewards& info, int m, int gm,
                                                    SetText setCoinsText, SetText /*setBonusText*/, SetText setGemsText,
                                                    std::function<void(int)> setRvMultiplierText,
                                                    std::function<void()> onComplete) {
    // Set before the text is shown, so it pops up with the right number.
    if (setRvMultiplierText) setRvMultiplierText(m);
    Engine::TweenManager* tweens = context.WindowRectTransform ? Tweens::Of(*context.WindowRectTransform) : nullptr;
    if (context.RvText) {
        auto& rv = context.RvText->GetGameObject();
        rv.SetActive(true);
        // The sequence ends at scale zero too, so without tweens the text just stays unseen.
        rv.GetTransform().SetLocalScale(Vector3(0));
        if (tweens) {
            // The steps last 0.15 + 0.15 + 0.2 + 0.15 + 0.25 = 0.9 s, so the text is almost gone
            // when the counting starts at 0.85 s.
            auto sequence = tweens->MakeSequence();
            sequence.SetClock(Engine::TweenClock::Real);
            sequence.Append(Tweens::Scale(*tweens, rv, Vector3(1.25f), 0.15f).SetEase(Engine::Ease::OutQuad));
            sequence.Append(Tweens::Scale(*tweens, rv, Vector3(0.9f), 0.15f).SetEase(Engine::Ease::OutQuad));
            sequence.Append(Tweens::Scale(*tweens, rv, Vector3(1), 0.2f).SetEase(Engine::Ease::OutQuad));
            sequence.AppendInterval(0.15f);
            sequence.Append(Tweens::Scale(*tweens, rv, Vector3(0), 0.25f).SetEase(Engine::Ease::InQuart));
        }
    }
    if (tweens) {
        Tweens::PunchScale(*tweens, context.WindowRectTransform->GetGameObject(), Vector3(0.25f), 0.3f, 5);
        auto count = [&](float from, float to, float delay, SetText set, GameOverRewardWidget* widget, bool punch) {
            Tweens::Count(*tweens, from, to, 1.0f, std::move(set), widget).SetDelay(delay).SetEase(Engine::Ease::OutQuad);
            if (punch && widget) Tweens::PunchScale(*tweens, widget->GetGameObject(), Vector3(0.2f), 1.0f, 5).SetDelay(0.85f);
        };
        // With m = 3 and 120 coins the line counts from 120 to 360.
        count(static_cast<float>(info.CoinsCount), static_cast<float>(m) * static_cast<float>(info.CoinsCount), 0.85f,
              setCoinsText, context.FinalScoreWidget, true);
        // A gem factor of 1 leaves the gem line as it is.
        if (gm > 1)
            count(static_cast<float>(info.GemsCount), static_cast<float>(gm) * static_cast<float>(info.GemsCount), 0.85f,
                  setGemsText, context.GemsWidget, true);
        // The air line stays: the triple pays coins and gems, never air coins.
    } else {
        if (setCoinsText) setCoinsText(static_cast<float>(m) * static_cast<float>(info.CoinsCount));
        if (gm > 1 && setGemsText) setGemsText(static_cast<float>(gm) * static_cast<float>(info.GemsCount));
    }
    // The tweens have only been started here, so this doesn't mark the end of the counting.
    if (onComplete) onComplete();
}

} // namespace Frostmere::Runtime::UI::GameOver
