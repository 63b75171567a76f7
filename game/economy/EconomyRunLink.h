#pragma once
// The economy as the run reads it: the active upgrade levels and the sled catalogue, the ticket
// multiplier and the tickets switch; and the looks' level-ups that ask for the showcase.
#include "engine/di/EntryPoints.h"
#include "game/analytics/AnalyticsSources.h"
#include "game/economy/perks/PerkManager.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/UIManager.h"
#include "game/economy/TicketMultiplier.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/run/AutoplayDriver.h"
#include "game/run/IUpgradeShowcase.h"
#include "game/run/RunInterfaces.h"
#include "game/run/rider/IRiderWardrobe.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"

#include <map>
#include <memory>

namespace Engine {
class TaskScheduler;
class Time;
} // namespace Engine

namespace Frostmere::Runtime::Features::Economy {

class EconomyRunUpgrades final : public IRunUpgrades {
public:
    EconomyRunUpgrades(UpgradesManager& manager, Customization::SledsDatabase& sleds);
    ~EconomyRunUpgrades() override = default;
    EconomyRunUpgrades(const EconomyRunUpgrades&) = delete;
    EconomyRunUpgrades& operator=(const EconomyRunUpgrades&) = delete;
    // An empty slot reads as the first level, so the run still rides.
    int Level(UpgradeType type) const override;
    int CycleSize(UpgradeType type) const override;
    CallbackList<UpgradeType, int, bool>& OnUpgradeUpdated() override { return _updated; }
    int SledCount() const override { return _sleds.Count(); }
    void SelectSled(int id) override;

private:
    UpgradesManager& _manager;
    Customization::SledsDatabase& _sleds;
    CallbackList<UpgradeType, int, bool> _updated;
    Engine::Connection _relay;
};

// The rider wears and rides the catalogues' selections.
class EconomyRiderWardrobe final : public IRiderWardrobe {
public:
    EconomyRiderWardrobe(Customization::SkinsDatabase& skins, Customization::SledsDatabase& sleds)
        : _skins(skins), _sleds(sleds) {}
    void CurrentSkin(std::function<void(const Customization::SkinLook&)> done) override { _skins.GetCurrent(std::move(done)); }
    void CurrentSled(std::function<void(const Customization::SledLook&)> done) override { _sleds.GetCurrent(std::move(done)); }
    Engine::Connection OnSkinSelected(std::function<void(const Customization::SkinLook&)> listener) override {
        return _skins.OnSelected.Add(std::move(listener));
    }
    Engine::Connection OnSledSelected(std::function<void(const Customization::SledLook&)> listener) override {
        return _sleds.OnSelected.Add(std::move(listener));
    }

private:
    Customization::SkinsDatabase& _skins;
    Customization::SledsDatabase& _sleds;
};

class EconomyRunTicketMultiplier final : public ITicketMultiplier {
public:
    explicit EconomyRunTicketMultiplier(TicketMultiplierService& service) : _service(service) {}
    int CurrentMultiplier() const override { return _service.CurrentMultiplier(); }
    void BeginRun() override { _service.BeginRun(); }
    int RunMultiplier() const override { return _service.RunMultiplier(); }
    void ResetRun() override { _service.ResetRun(); }
    bool IsEndScreenEnabled() const override { return _service.IsEndScreenEnabled(); }

private:
    TicketMultiplierService& _service;
};

class EconomyTicketsFeature final : public ITicketsFeature {
public:
    explicit EconomyTicketsFeature(const TicketsFeatureConfig& config) : _config(config) {}
    bool IsTicketsFeatureEnabled() const override { return _config.IsTicketsFeatureEnabled(); }
    int TicketsFeatureActivationLevel() const override { return _config.TicketsFeatureActivationLevel(); }

private:
    const TicketsFeatureConfig& _config;
};

// The sled and slingshot looks' side of a level-up: the visual level is (level - 1) div
// cycle size; a cycle completion is held (a lease) while a higher look is still to show, and the
// level change that raises the look asks the game manager for the showcase.
class UpgradeLooks final : public Engine::IInitializable {
public:
    static constexpr int AvailableVisualLevels = 4;
    explicit UpgradeLooks(UpgradesManager& manager);
    ~UpgradeLooks() override = default;
    void Initialize() override {}
    UpgradeLooks(const UpgradeLooks&) = delete;
    UpgradeLooks& operator=(const UpgradeLooks&) = delete;
    int VisualLevel(UpgradeType type) const;

private:
    void OnCycleComplete(UpgradeType type, std::shared_ptr<Upgrades::CycleCompleteHandle> handle);
    void OnUpdated(UpgradeType type, std::int32_t level, bool immediately);

    struct Look {
        int visualLevel = 0;
        std::shared_ptr<Upgrades::CycleCompleteHandle> handle;
        std::unique_ptr<Upgrades::CycleCompleteHandle::Lease> lease;
    };
    UpgradesManager& _manager;
    std::map<UpgradeType, Look> _looks;
    Engine::Connection _updatedId, _cycleId;
};

// Presents a new visual level: the view blends to the level's own camera, the level is applied
// with its effects, the level-up window shows its name, and the view blends back to the menu.
struct UpgradeShowcaseSettings {
    float speedMultiplier = 2.0f;
    float preApplyDelay = 0.25f;
    float blendTime = 1.0f;
    float showcaseHold = 1.4f;
};

class UpgradeShowcaseController final : public IUpgradeShowcase {
public:
    using Settings = UpgradeShowcaseSettings;
    // What the showcase drives of the level-up window: its text, and showing it (animated or at once).
    struct Window {
        std::function<void(const std::string&)> setText;
        std::function<void(bool shown, bool immediately)> show;
    };
    static constexpr double WindowDelay = 0.3;
    // With a clock, every step is timed from the start, so the whole showcase lasts its sum exactly.
    UpgradeShowcaseController(Engine::TaskScheduler& scheduler, const Engine::Time* clock, IUpgradeStage* stage, Window window,
                              Settings settings = {})
        : _scheduler(scheduler), _clock(clock), _stage(stage), _window(std::move(window)), _settings(settings) {}
    Engine::Task<> Play(const Upgrades::UpgradeInfo& info, Engine::CancellationToken cancellation) override;

private:
    void ShowWindow(bool shown, bool immediately) const;
    Engine::TaskScheduler& _scheduler;
    const Engine::Time* _clock;
    IUpgradeStage* _stage;
    Window _window;
    Settings _settings;
};

// What analytics attach of the economy: the four levels, the skin worn, the run's multiplier.
class EconomyAnalyticsSource final : public Analytics::IEconomyAnalyticsSource {
public:
    EconomyAnalyticsSource(const UpgradesManager& manager, const Customization::SkinsDatabase& skins,
                           const TicketMultiplierService& multiplier)
        : _manager(manager), _skins(skins), _multiplier(multiplier) {}
    Analytics::UpgradeLevels CurrentUpgradeLevels() const override;
    std::int32_t SelectedSkin() const override { return _skins.GetSelected(); }
    bool IsTicketMultiplierActiveForRun() const override { return _multiplier.IsActiveForRun(); }
    std::int32_t RunTicketMultiplier() const override { return _multiplier.RunMultiplier(); }

private:
    const UpgradesManager& _manager;
    const Customization::SkinsDatabase& _skins;
    const TicketMultiplierService& _multiplier;
};

// The soft currency of the active income upgrade: the event level's own coins while its upgrade
// set is the active one, so the currency bar and the end screens show what the run pays.
class EconomyIncomeCurrency final : public Frostmere::UI::IIncomeCurrencySource {
public:
    explicit EconomyIncomeCurrency(const UpgradesManager& upgrades) : _upgrades(upgrades) {}
    Currency* IncomeSoftCurrency() const override {
        const UpgradePrefsInt* income = _upgrades.Income();
        return income ? income->SoftCurrency() : nullptr;
    }

private:
    const UpgradesManager& _upgrades;
};

// The end screen's automatic tripling runs while the perk has time left.
class AutoTriplePerk final : public Runtime::UI::GameOver::IAutoTriplePerk {
public:
    explicit AutoTriplePerk(const Perks::Base::PerkManager& perks) : _perks(perks) {}
    std::chrono::seconds TimeLeft() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(_perks.GetTimeLeft(Perks::PerkId::AutoTripleCoins));
    }

private:
    const Perks::Base::PerkManager& _perks;
};

// The bot's shopping: the cheapest upgrade it can pay for in coins, one a break.
class CheapestUpgradeBuyer final : public IAutoplayShopper {
public:
    explicit CheapestUpgradeBuyer(UpgradesManager& manager) : _manager(manager) {}
    std::string BuyBetweenRuns() override;

private:
    UpgradesManager& _manager;
};

} // namespace Frostmere::Runtime::Features::Economy
