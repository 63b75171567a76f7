/*
 * Starts rewarded videos and interstitials, turns the master volume down while one plays and
 * decides when an interstitial is due. Level and restart events set the level index and run
 * counter; CreateShowRequest weighs them against the config, and Show plays the resulting request
 * and clears the counter if the request asks for it. Initialize has to come first, because the
 * interstitial service counts as blocked until then.
 */
#include "game/store/Adverts.h"

#include "engine/core/Log.h"
#include "game/config/DatabaseController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <memory>

namespace Frostmere::Store {

RewardedVideosManager::RewardedVideosManager(Engine::IAdvertService& adverts, SetMasterVolume volume, IStoreAnalytics* analytics)
    : _adverts(adverts), _volume(std::move(volume)), _analytics(analytics) {
    _ready = _adverts.OnRewardedReadyChanged([this](bool ready) { OnRVReadyChanged(ready); });
}

bool RewardedVideosManager::Show(const std::string& location, std::function<void(bool)> onResultAction) {
    OnRVStart();
    // An advert may end inside the call; then it must not be muted after its end.
    auto ended = std::make_shared<bool>(false);
    const bool started = _adverts.ShowRewarded(location, [this, location, onResultAction, ended](bool success) {
        *ended = true;
        // Sound returns at once and before the result action, so whatever that action plays can be
        // heard.
        if (_volume) _volume(1, 0, 0);
        if (_analytics) _analytics->RewardedResult(location, success);
        if (onResultAction) onResultAction(success);
        OnRVComplete(success);
    });
    if (!started) return false;
    if (_analytics) _analytics->RewardedShow(location);
    if (_volume && !*ended) _volume(0, 0, 0);
    // Counts a started video, even one that ends without success: a stored 4 becomes 5, and a
    // missing key becomes 1.
    LocalStorage::SetInt(WATCHED_KEY, LocalStorage::GetInt(WATCHED_KEY, 0) + 1);
    return true;
}

namespace {
// A threshold from its row, or the designer's value when the row does not give a sound one.
int Threshold(const char* row, int designed) {
    const auto text = Runtime::Database::DatabaseController::GetString(InterstitialAdsConfigSO::DataSetId, row, "value");
    if (!text) return designed;
    try {
        std::size_t used = 0;
        const int value = std::stoi(*text, &used);
        // stoi stops at the first character it cannot use, so the length has to match: "12"
        // passes, while "12a" uses 2 of 3 characters and keeps the designed value, as "-1" and
        // "10001" do.
        if (used == text->size() && value >= 0 && value <= 10000) return value;
    } catch (const std::exception&) {
    }
    Engine::Log::WarningOnce(std::string("inters.") + row, "[InterstitialAdsService] Ignoring {} '{}': keeping {}", row, *text,
                             designed);
    return designed;
}
} // namespace

InterstitialAdsConfig InterstitialAdsConfigSO::ToRuntimeConfig() const {
    InterstitialAdsConfig config;
    config.RunsPeriod = Threshold("inters_runs_period", RunsPeriod);
    config.LevelThreshold = Threshold("inters_level_threshold", LevelThreshold);
    config.SledLevelThreshold = Threshold("inters_sled_level_threshold", SledLevelThreshold);
    config.Cooldown = Cooldown;
    config.ShowChestInters = _showChestInters.Get();
    config.NoConditions = _noConditions.Get();
    return config;
}

InterstitialAdsService::InterstitialAdsService(Engine::IAdvertService& adverts, SetMasterVolume volume, Sources sources)
    : _adverts(adverts), _volume(std::move(volume)), _sources(std::move(sources)) {}

void InterstitialAdsService::Initialize() {
    _active = true;
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &InterstitialAdsService::OnLevelLoaded));
    _subscriptions.push_back(EventBus<RestartEvent>::Register(this, &InterstitialAdsService::OnRestart));
    _subscriptions.push_back(LocalStorage::AddOnCleared([this] { _runIndex = 0; }));
}

void InterstitialAdsService::Dispose() { _subscriptions.clear(); }

bool InterstitialAdsService::IsEligible() const {
    const auto config = _sources.config ? _sources.config() : InterstitialAdsConfig{};
    const int sled = _sources.sledLevel ? _sources.sledLevel() : 0;
    // The sled level matters only at overall index 0. With LevelThreshold 0 and SledLevelThreshold
    // 2, index 0 needs sled level 2, while index 1 passes with sled level 0.
    return _overallLevelIndex >= config.LevelThreshold && (sled >= config.SledLevelThreshold || _overallLevelIndex != 0);
}

// Nothing overrides these: the perk pays for a break from adverts, and no-ads for good.
bool InterstitialAdsService::Blocked() const {
    return !_active || (_sources.autoTripleRuns && _sources.autoTripleRuns()) || (_sources.ownsNoAds && _sources.ownsNoAds());
}

bool InterstitialAdsService::CanShowAfterLevel() const {
    if (Blocked()) return false;
    const auto config = _sources.config ? _sources.config() : InterstitialAdsConfig{};
    // With RunsPeriod 3, a new start sets the counter to 1 and two eligible retries bring it to 3,
    // when the advert is due. NoConditions skips this count but not Blocked.
    return config.NoConditions || (IsEligible() && _runIndex >= config.RunsPeriod);
}

bool InterstitialAdsService::CanShowChest() const {
    if (Blocked()) return false;
    const auto config = _sources.config ? _sources.config() : InterstitialAdsConfig{};
    return config.ShowChestInters && (config.NoConditions || IsEligible());
}

std::optional<InterstitialAdsService::ShowRequest> InterstitialAdsService::CreateShowRequest(const std::string& location) const {
    if (location == LOCATION_AFTER_LEVEL && CanShowAfterLevel()) return ShowRequest{LOCATION_AFTER_LEVEL, true};
    if (location == LOCATION_CHEST && CanShowChest()) return ShowRequest{LOCATION_CHEST, false};
    return std::nullopt;
}

void InterstitialAdsService::Show(const std::optional<ShowRequest>& request) {
    if (!request || !_active) return;
    // Asked last, once there is a request to show, because a yes takes the visit's turn.
    if (_sources.takeMenuTurn && !_sources.takeMenuTurn()) {
        Engine::Log::Info("[InterstitialAdsService] {} left out: the menu's visit has had its popup.", request->Location);
        return;
    }
    // The end callback gets a copy of the volume function, so it does not touch this service if it
    // comes late.
    auto volume = _volume;
    auto ended = std::make_shared<bool>(false);
    if (!_adverts.ShowInterstitial(request->Location, [volume, ended] {
            *ended = true;
            if (volume) volume(1, 1, 0);
        }))
        return;
    if (_volume && !*ended) _volume(0, 0, 0);
    // Reached only after the advert has started; a refused one keeps the count, so the next
    // request can try again.
    if (request->ResetRunIndex) _runIndex = 0;
}

void InterstitialAdsService::OnRestart(const RestartEvent& e) {
    switch (e.startType) {
    case LevelStartType::Restart: break;
    case LevelStartType::New: _runIndex = 1; break;
    case LevelStartType::Retry:
        // Retries below the thresholds are not counted, so early runs do not build up toward the
        // first advert.
        if (IsEligible()) ++_runIndex;
        break;
    }
}

void InterstitialAdsService::OnLevelLoaded(const LevelLoadingEndEvent& e) { _overallLevelIndex = e.overallIndex; }

} // namespace Frostmere::Store
