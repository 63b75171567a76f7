#pragma once
// Rewarded videos and interstitials on top of the platform's adverts: the game mutes while one
// plays, counts the videos that started, and decides when an interstitial may appear.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "engine/services/IAdvertService.h"
#include "game/config/OverrideInfo.h"
#include "game/shell/storage/CallbackList.h"
#include "game/ui/TripleItProvider.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
struct RestartEvent;
struct LevelLoadingEndEvent;
} // namespace Frostmere

namespace Frostmere::Store {

// What the store and its adverts report: the store visit, the video offers it shows, and each
// video's show and result (which also counts watched videos for attribution).
class IStoreAnalytics {
public:
    virtual ~IStoreAnalytics() = default;
    virtual void ShopOpened(const std::string& source, const std::string& id, const std::string& name) = 0;
    virtual void RewardedOffer(const std::string& location, const std::string& type, const std::string& variant) = 0;
    virtual void RewardedShow(const std::string& location) = 0;
    virtual void RewardedResult(const std::string& location, bool success) = 0;
};

// Master volume, duration and delay in seconds, as the audio manager takes them.
using SetMasterVolume = std::function<void(float volume, float duration, float delay)>;

class RewardedVideosManager final : public Runtime::UI::GameOver::IRewardedVideos {
public:
    static constexpr const char* WATCHED_KEY = "rv_c";
    // Carried for the data; no rule caps the videos of a day.
    static constexpr int PerDayLimit = 5;

    RewardedVideosManager(Engine::IAdvertService& adverts, SetMasterVolume volume, IStoreAnalytics* analytics = nullptr);

    bool HasVideo() const override { return _adverts.IsRewardedReady(); }
    // False when the video did not start: then nothing is muted or counted and no callback comes.
    bool Show(const std::string& location, std::function<void(bool)> onResultAction) override;

    CallbackList<> OnRVStart;
    CallbackList<bool> OnRVComplete;
    CallbackList<bool> OnRVReadyChanged;

private:
    Engine::IAdvertService& _adverts;
    SetMasterVolume _volume;
    IStoreAnalytics* _analytics;
    Engine::Connection _ready;
};

struct InterstitialAdsConfig {
    int RunsPeriod = 3;
    int LevelThreshold = 2;
    int SledLevelThreshold = 2;
    float Cooldown = 0; // carried; no rule reads it
    bool ShowChestInters = true;
    bool NoConditions = false;
};

// The interstitials' designer values; each can be overridden from the "Economy" data set (rows
// "inters_*", column "value"). A switch whose row is missing reads as off; a threshold whose cell
// is missing, unreadable or out of range keeps the designer's value, said once in the log.
struct InterstitialAdsConfigSO {
    static constexpr const char* DataSetId = "Economy";
    int RunsPeriod = 3;
    int LevelThreshold = 2;
    int SledLevelThreshold = 2;
    float Cooldown = 0;
    Runtime::Utils::Database::OverrideInfoBool _showChestInters{true, true, {DataSetId, "inters_show_chest", "value"}};
    Runtime::Utils::Database::OverrideInfoBool _noConditions{true, false, {DataSetId, "inters_no_conditions", "value"}};
    InterstitialAdsConfig ToRuntimeConfig() const;
};

class InterstitialAdsService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    static constexpr const char* LOCATION_AFTER_LEVEL = "run_finished";
    static constexpr const char* LOCATION_CHEST = "chest_claimed";
    struct ShowRequest {
        std::string Location;
        bool ResetRunIndex = false;
    };
    struct Sources {
        std::function<InterstitialAdsConfig()> config;
        std::function<int()> sledLevel;
        std::function<bool()> autoTripleRuns; // the "auto_triple_coins" perk has time left
        std::function<bool()> ownsNoAds;      // a no-ads product is owned
        // The advert leads back to the menu and takes that visit's one automatic place; false
        // when the place is taken, and then no advert shows.
        std::function<bool()> takeMenuTurn;
    };

    InterstitialAdsService(Engine::IAdvertService& adverts, SetMasterVolume volume, Sources sources);
    void Initialize() override;
    void Dispose() override;

    std::optional<ShowRequest> CreateShowRequest(const std::string& location) const;
    void Show(const std::optional<ShowRequest>& request);

    bool CanShowAfterLevel() const;
    bool CanShowChest() const;
    int RunIndex() const { return _runIndex; }

private:
    bool IsEligible() const;
    bool Blocked() const;
    void OnRestart(const RestartEvent& e);
    void OnLevelLoaded(const LevelLoadingEndEvent& e);

    Engine::IAdvertService& _adverts;
    SetMasterVolume _volume;
    Sources _sources;
    int _overallLevelIndex = 0;
    int _runIndex = 0;
    bool _active = false;
    std::vector<Engine::Connection> _subscriptions;
};

} // namespace Frostmere::Store
