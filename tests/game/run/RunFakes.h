#pragma once
// The run's stand-ins as tests see them: each counts or records what the run asked of it, and
// all are registered as the scope's instances, so the run's components get them injected.
#include "game/run/rider/IRiderWardrobe.h"
#include "game/run/RunDefaults.h"
#include "game/shell/types/IRideLinks.h"

#include <string>
#include <vector>

namespace Engine {
class ContainerBuilder;
class InputSystem;
} // namespace Engine

namespace RunTesting {

using namespace Frostmere;

class CountingRunLevel final : public DefaultRunLevel {
public:
    void Restart() override { ++restartCount; }
    void Finish(const Engine::Vector3&) override { ++finishCount; }
    bool IsEventActive() const override { return eventActive; }
    bool eventActive = false;
    int restartCount = 0;
    int finishCount = 0;
};

// A balance under its identifier in the key-value store, optionally with a fountain that
// emits at once.
class StoredRunCurrency final : public IRunCurrency {
public:
    StoredRunCurrency(std::string id, int defaultValue, bool hasFountain = false)
        : _id(std::move(id)), _default(defaultValue), _hasFountain(hasFountain) {}
    const std::string& ID() const override { return _id; }
    int Value() const override;
    void AddValue(int amount, bool silent) override;
    void SubValue(int amount) override;
    bool HasFountain() const override { return _hasFountain; }
    void EmitAsync(const Engine::Vector3&, int amount, const Engine::Vector3&, std::function<void()> done) override;
    void SetFountain(bool hasFountain) { _hasFountain = hasFountain; }
    // A fountain still in the air: its end waits here until the test lets it land.
    bool holdFountain = false;
    std::vector<std::function<void()>> held;

    int emitted = 0;

private:
    std::string _id;
    int _default;
    bool _hasFountain;
};

class StoredRunWallet final : public IRunWallet {
public:
    StoredRunWallet();
    IRunCurrency& Coins() override { return coins; }
    IRunCurrency& Gems() override { return gems; }
    IRunCurrency& Tickets() override { return tickets; }
    IRunCurrency* IncomeCurrency() override { return nullptr; }
    void ReportSpend(IRunCurrency& currency, int amount, const RunTransaction& transaction) override;

    StoredRunCurrency coins;
    StoredRunCurrency gems;
    StoredRunCurrency tickets;
    std::vector<RunTransaction> spends;
};

class CountingRunAnalytics final : public LoggedRunAnalytics {
public:
    void LevelStart(const RunInfo& info) override;
    void LevelCompleted(const RunInfo& info) override;
    void LevelFail(const RunInfo& info) override;
    int starts = 0, completions = 0, fails = 0;
};

// The run's sounds, rating prompts, haptics and fog, recorded.
class RecordingRunFeedback final : public IRunFeedback, public IHaptics, public IFogDensity {
public:
    void PlaySound(const std::string& id) override { sounds.push_back(id); }
    struct Placed {
        Engine::Vector3 position;
        float volume, minDistance, maxDistance;
    };
    void PlaySoundAt(const std::string& id, const Engine::Vector3& position, float volume, float minDistance,
                     float maxDistance) override {
        PlaySound(id);
        placed.push_back({position, volume, minDistance, maxDistance});
    }
    std::vector<Placed> placed;
    void ShowRatingPrompt() override { ++ratingPrompts; }
    void Light() override { ++lightHaptics; }
    void Heavy() override { ++heavyHaptics; }
    void ConstantPulse(float amplitude, float, float seconds) override { pulses.push_back({amplitude, seconds}); }
    std::vector<std::pair<float, float>> pulses; // amplitude, seconds
    void UpdateDensity(float distance) override { fogDistance = distance; }
    int lightHaptics = 0, heavyHaptics = 0, ratingPrompts = 0;
    float fogDistance = 0;
    std::vector<std::string> sounds;
};

class CountingRunOffers final : public NoRunOffers {
public:
    void ShowInterstitial(const std::string&) override { ++interstitials; }
    int interstitials = 0;
};

// One of each, wired to each other.
struct RunFakes {
    explicit RunFakes(Engine::InputSystem* inputSystem = nullptr) : input(inputSystem) {}
    // Every fake under its interface (the level also as DefaultRunLevel for the hill host).
    void Register(Engine::ContainerBuilder& builder);

    CountingRunLevel level;
    StoredRunProgress progress{level};
    MemoryRunUpgrades upgrades;
    FixedTicketMultiplier ticketMultiplier;
    FixedTicketsFeature ticketsFeature;
    StoredRunAttempts attempts;
    StoredRunWallet wallet;
    CountingRunAnalytics analytics;
    RecordingRunFeedback feedback;
    CountingRunOffers offers;
    DefaultRiderWardrobe wardrobe;
    ActionMapStickInput input;
};

} // namespace RunTesting
