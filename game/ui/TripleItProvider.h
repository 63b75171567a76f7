#pragma once
// The level-end triple reward: on offer through a rewarded video or the running auto-triple
// perk; credits the extra coins (and gems with an additional multiplier) silently.
#include "game/shell/storage/CallbackList.h"

#include <chrono>
#include <functional>
#include <string>

namespace Frostmere {
class Currencies;
class Currency;
} // namespace Frostmere

namespace Frostmere::Runtime::Core::UI::GameOver {

enum class TripleCoinsAvailability : std::int32_t { None = 0, RewardedVideo = 1, AutoTriple = 2 };

class ITripleItProvider {
public:
    virtual ~ITripleItProvider() = default;
    virtual TripleCoinsAvailability GetAvailability() const = 0;
    virtual void Apply(int coinsCount, int gemsCount, std::function<void(bool)> callback) = 0;
    virtual bool TryShowRewardedVideo(std::function<void(bool)> onResult) = 0;
    virtual std::chrono::seconds GetAutoTripleTimeLeft() const = 0;
    virtual int Multiplier() const = 0;
    virtual int AdditionalEndLevelMultiplier() const = 0;
};

} // namespace Frostmere::Runtime::Core::UI::GameOver

namespace Frostmere::Runtime::UI::GameOver {

using Core::UI::GameOver::ITripleItProvider;
using Core::UI::GameOver::TripleCoinsAvailability;

// What the provider needs of the economy and the adverts; both come with their features.
class IAutoTriplePerk {
public:
    virtual ~IAutoTriplePerk() = default;
    virtual std::chrono::seconds TimeLeft() const = 0; // of "auto_triple_coins"; zero when it does not run
};
class IRewardedVideos {
public:
    virtual ~IRewardedVideos() = default;
    virtual bool HasVideo() const = 0;
    // Returns whether it started; onResult(success) when it ends.
    virtual bool Show(const std::string& location, std::function<void(bool)> onResult) = 0;
};

class TripleItConfig {
public:
    explicit TripleItConfig(std::function<int()> additionalEndLevelMultiplier = {})
        : _additionalEndLevelMultiplier(std::move(additionalEndLevelMultiplier)) {}
    int AdditionalEndLevelMultiplier() const { return _additionalEndLevelMultiplier ? _additionalEndLevelMultiplier() : 1; }

private:
    std::function<int()> _additionalEndLevelMultiplier;
};

class TripleItProvider final : public ITripleItProvider {
public:
    static constexpr int DEFAULT_MULTIPLIER = 3;
    static constexpr const char* RV_LOCATION = "RV_TripleCoins";

    TripleItProvider(const IAutoTriplePerk* perk, IRewardedVideos* videos, TripleItConfig config, Currency* coins, Currency* gems,
                     std::function<Currency*()> incomeCurrency = {});

    TripleCoinsAvailability GetAvailability() const override;
    void Apply(int coinsCount, int gemsCount, std::function<void(bool)> callback) override;
    bool TryShowRewardedVideo(std::function<void(bool)> onResult) override;
    std::chrono::seconds GetAutoTripleTimeLeft() const override;
    int Multiplier() const override { return DEFAULT_MULTIPLIER; }
    int AdditionalEndLevelMultiplier() const override { return _config.AdditionalEndLevelMultiplier(); }

private:
    void CreditTriple(int coins, int gems);

    const IAutoTriplePerk* _perk;
    IRewardedVideos* _videos;
    TripleItConfig _config;
    Currency* _coins;
    Currency* _gems;
    std::function<Currency*()> _incomeCurrency;
};

} // namespace Frostmere::Runtime::UI::GameOver
