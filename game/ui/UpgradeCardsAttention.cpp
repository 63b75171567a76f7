/*
 * Draws the eye to upgrade cards the player can afford by punching one at random, then another
 * after a random wait. Update(false) looks for affordable cards and ends the cycle; Update(true)
 * starts it from that stored answer, which any upgrade clears.
 */
#include "game/ui/IUpgradeCard.h"

#include "engine/core/Component.h"
#include "engine/tween/TweenManager.h"
#include "game/ui/UiTweens.h"

namespace Frostmere::UI {

UpgradeCardsAttention::UpgradeCardsAttention(std::vector<IUpgradeCard*> cards, Engine::Component& owner, std::uint64_t seed)
    : _upgradeCards(std::move(cards)), _owner(owner), _random(seed) {
    for (IUpgradeCard* card : _upgradeCards) _subscriptions.push_back(card->OnUpgraded().Add([this] { _hasUpgrades = false; }));
}

UpgradeCardsAttention::~UpgradeCardsAttention() { StopTween(); }

// Nothing is killed here: a waiting call holds the old number, finds it changed and does not go
// on.
void UpgradeCardsAttention::StopTween() { ++_generation; }

void UpgradeCardsAttention::Update(bool enable) {
    if (!enable) {
        _hasUpgrades = HaveUpgrades();
        StopTween();
        return;
    }
    if (_hasUpgrades) PunchCycle();
}

bool UpgradeCardsAttention::HaveUpgrades() const {
    for (IUpgradeCard* card : _upgradeCards)
        if (card->EnoughtSoftCurrency()) return true;
    return false;
}

void UpgradeCardsAttention::PunchCycle() {
    // An empty list must leave here, as the distribution below needs an upper bound of at least 0.
    if (!_hasUpgrades || _upgradeCards.empty()) return;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(_upgradeCards.size()) - 1);
    int index = 0;
    // Up to ten draws look for an affordable card other than the last. If only card 1 of three is
    // affordable and it was last, all ten miss and the tenth stands, so affordability is tested
    // again before the punch.
    for (int draw = 0; draw < 10; ++draw) {
        index = pick(_random);
        if (index != _upgradeIndex && _upgradeCards[static_cast<std::size_t>(index)]->EnoughtSoftCurrency()) break;
    }
    IUpgradeCard* card = _upgradeCards[static_cast<std::size_t>(index)];
    if (card->EnoughtSoftCurrency()) card->Punch(0.5f);
    _upgradeIndex = index;
    // Outdates any call still waiting, so that only the one made below carries the cycle on.
    StopTween();
    const std::uint64_t generation = _generation;
    const float delay = std::uniform_real_distribution<float>(3.0f, 5.0f)(_random);
    // clang-format off
    if (auto* tweens = Tweens::Of(_owner))
        tweens->DelayedCall(delay, [this, generation] {
                  if (generation == _generation) PunchCycle();
              }).SetTarget(Engine::Ref<Engine::Object>(&_owner));
    // clang-format on
}

} // namespace Frostmere::UI
