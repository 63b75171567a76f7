/*
 * Decides whether the level-end bonus comes from the running perk or a rewarded video, and pays
 * it. Apply asks GetAvailability for the source, then credits at once for the perk or from the
 * video's result callback, and passes the outcome to the caller. TryShowRewardedVideo takes the
 * same video route but credits nothing itself.
 */
#include "game/ui/TripleItProvider.h"

#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/MetaEvents.h"

#include <algorithm>

namespace Frostmere::Runtime::UI::GameOver {

TripleItProvider::TripleItProvider(const IAutoTriplePerk* perk, IRewardedVideos* videos, TripleItConfig config, Currency* coins,
                                   Currency* gems, std::function<Currency*()> incomeCurrency)
    : _perk(perk), _videos(videos), _config(std::move(config)), _coins(coins), _gems(gems),
      _incomeCurrency(std::move(incomeCurrency)) {}

TripleCoinsAvailability TripleItProvider::GetAvailability() const {
    // The perk is checked first, so while it runs a ready video is not offered.
    if (_perk && _perk->TimeLeft().count() > 0) return TripleCoinsAvailability::AutoTriple;
    if (_videos && _videos->HasVideo()) return TripleCoinsAvailability::RewardedVideo;
    return TripleCoinsAvailability::None;
}

std::chrono::seconds TripleItProvider::GetAutoTripleTimeLeft() const {
    return _perk ? std::max(std::chrono::seconds(0), _perk->TimeLeft()) : std::chrono::seconds(0);
}

void TripleItProvider::CreditTriple(int coins, int gems) {
    const int a = AdditionalEndLevelMultiplier();
    Currency* income = _incomeCurrency ? _incomeCurrency() : nullptr;
    if (!income) income = _coins;
    // The 1 taken off is the base amount: with a = 1 the factor is 2, so 100 coins add 200; with a
    // = 2 it is 5 and they add 500. The product is 64-bit and clamped, so it stops at INT32_MAX
    // and a negative one becomes 0.
    const long long factor = 3LL * a - 1;
    if (income) income->AddValue(static_cast<int>(std::clamp<long long>(coins * factor, 0, INT32_MAX)), true);
    if (a > 1 && _gems) _gems->AddValue(static_cast<int>(std::clamp<long long>(gems * factor, 0, INT32_MAX)), true);
    EventBus<TripleItCollectedEvent>::Raise();
}

void TripleItProvider::Apply(int coinsCount, int gemsCount, std::function<void(bool)> callback) {
    switch (GetAvailability()) {
    case TripleCoinsAvailability::RewardedVideo: {
        // The lambda keeps this, so the provider has to outlive the video.
        const bool started = _videos->Show(RV_LOCATION, [this, coinsCount, gemsCount, callback](bool success) {
            if (success) CreditTriple(coinsCount, gemsCount);
            if (callback) callback(success);
        });
        if (!started && callback) callback(false);
        return;
    }
    case TripleCoinsAvailability::AutoTriple:
        CreditTriple(coinsCount, gemsCount);
        if (callback) callback(true);
        return;
    case TripleCoinsAvailability::None:
        if (callback) callback(false);
        return;
    }
}

bool TripleItProvider::TryShowRewardedVideo(std::function<void(bool)> onResult) {
    // A false from here means onResult is not called.
    if (GetAvailability() != TripleCoinsAvailability::RewardedVideo) return false;
    return _videos->Show(RV_LOCATION, [onResult](bool success) {
        if (success) EventBus<TripleItCollectedEvent>::Raise();
        if (onResult) onResult(success);
    });
}

} // namespace Frostmere::Runtime::UI::GameOver
