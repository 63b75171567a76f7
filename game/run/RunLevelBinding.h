/*
 * Puts a forwarding object between the run and each service it uses, so an implementation can be
 * exchanged while the run keeps the reference it already has. A switch starts on the fallback
 * given to its constructor and sends calls to whatever SetTarget named last. It stores a raw
 * pointer and owns nothing, so both the fallback and a later target must outlive their use through
 * it. The upgrades switch also keeps its own callback list, because subscriptions, unlike calls,
 * have to be carried over when the target changes.
 */
#pragma once
// The run's level, progress and attempts from the levels feature when it is in the scene, and
// from the stand-ins otherwise. The run holds the switches; the binder points them at the
// feature's services when the scope injects it.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"
#include "game/run/RunServices.h"

#include <memory>

namespace Engine {
class ContainerBuilder;
}

namespace Frostmere {

class RunLevelHost;
class StoredRunAttempts;

// The constructor and SetTarget both take references, so _target is never null and the forwards
// need no check. Nothing is cached here: two calls on either side of a SetTarget can report
// different level indices.
class SwitchableRunLevel final : public IRunLevel {
public:
    explicit SwitchableRunLevel(IRunLevel& fallback) : _target(&fallback) {}
    // Changes the pointer only. State is not moved across, and a Restart or LoadLevel already sent
    // to the earlier target is not repeated on the new one.
    void SetTarget(IRunLevel& target) { _target = &target; }
    // Gives the implementation itself. The switch has an address of its own, so a check of which
    // level is in play has to compare this result. A reference kept from here does not follow a
    // later SetTarget.
    IRunLevel& Target() const { return *_target; }
    int OverallLevelIndex() const override { return _target->OverallLevelIndex(); }
    int LevelIndex() const override { return _target->LevelIndex(); }
    LevelInfo CurrentLevelInfo() const override { return _target->CurrentLevelInfo(); }
    bool HasLoadedLevel() const override { return _target->HasLoadedLevel(); }
    Engine::Vector3 SlingshotPosition() const override { return _target->SlingshotPosition(); }
    float FinishPosition() const override { return _target->FinishPosition(); }
    int GetMinimissionIndex(float distance) const override { return _target->GetMinimissionIndex(distance); }
    void Restart() override { _target->Restart(); }
    void Finish(const Engine::Vector3& position) override { _target->Finish(position); }
    void SetNextLevel() override { _target->SetNextLevel(); }
    void SetPreviousLevel() override { _target->SetPreviousLevel(); }
    void LoadLevel() override { _target->LoadLevel(); }
    bool IsEventActive() const override { return _target->IsEventActive(); }
    int EventActiveRunNumber() const override { return _target->EventActiveRunNumber(); }

private:
    IRunLevel* _target;
};

class SwitchableRunProgress final : public IRunProgress {
public:
    explicit SwitchableRunProgress(IRunProgress& fallback) : _target(&fallback) {}
    // A distance already reported to the earlier target is not passed on, so BestDistance may jump
    // to another value after this call.
    void SetTarget(IRunProgress& target) { _target = &target; }
    float BestDistance() const override { return _target->BestDistance(); }
    void GameOver(float distance) override { _target->GameOver(distance); }
    void Finish(float distance) override { _target->Finish(distance); }

private:
    IRunProgress* _target;
};

class SwitchableRunAttempts final : public IRunAttempts {
public:
    explicit SwitchableRunAttempts(IRunAttempts& fallback) : _target(&fallback) {}
    void SetTarget(IRunAttempts& target) { _target = &target; }
    int TotalAttempts() const override { return _target->TotalAttempts(); }

private:
    IRunAttempts* _target;
};

class SwitchableRunWallet final : public IRunWallet {
public:
    explicit SwitchableRunWallet(IRunWallet& fallback) : _target(&fallback) {}
    void SetTarget(IRunWallet& target) { _target = &target; }
    // The reference comes from the target of the moment. One kept across SetTarget still leads to
    // the earlier target's currency, so ask the switch again after a change.
    IRunCurrency& Coins() override { return _target->Coins(); }
    IRunCurrency& Gems() override { return _target->Gems(); }
    IRunCurrency& Tickets() override { return _target->Tickets(); }
    // Returns a pointer, unlike the three above, and hands on a null unchanged; callers have to
    // check it.
    IRunCurrency* IncomeCurrency() override { return _target->IncomeCurrency(); }
    void ReportSpend(IRunCurrency& currency, int amount, const RunTransaction& transaction) override {
        _target->ReportSpend(currency, amount, transaction);
    }

private:
    IRunWallet* _target;
};

class SwitchableRunAnalytics final : public IRunAnalytics {
public:
    explicit SwitchableRunAnalytics(IRunAnalytics& fallback) : _target(&fallback) {}
    void SetTarget(IRunAnalytics& target) { _target = &target; }
    // Start and end are forwarded separately. A switch made during a run would send LevelStart to
    // one target and LevelCompleted or LevelFail to another.
    void LevelStart(const RunInfo& info) override { _target->LevelStart(info); }
    void LevelCompleted(const RunInfo& info) override { _target->LevelCompleted(info); }
    void LevelFail(const RunInfo& info) override { _target->LevelFail(info); }

private:
    IRunAnalytics* _target;
};

// The economy's upgrades, ticket multiplier and tickets switch when it is in the scene.
class SwitchableRunUpgrades final : public IRunUpgrades {
public:
    // Follow runs in the constructor body, when _updated and _relay have already been constructed
    // and _target is set.
    explicit SwitchableRunUpgrades(IRunUpgrades& fallback) : _target(&fallback) { Follow(); }
    // Announces every level of the new target at once, so readers catch up.
    void SetTarget(IRunUpgrades& target);
    int Level(UpgradeType type) const override { return _target->Level(type); }
    int CycleSize(UpgradeType type) const override { return _target->CycleSize(type); }
    // Hands out the switch's own list, not the target's. Readers subscribe once and stay
    // subscribed when the target changes; only the relay has to be connected again.
    CallbackList<UpgradeType, int, bool>& OnUpgradeUpdated() override { return _updated; }
    int SledCount() const override { return _target->SledCount(); }
    void SelectSled(int id) override { _target->SelectSled(id); }

private:
    // Subscribes to the current target and repeats its updates, arguments unchanged, on _updated.
    // Storing the new connection replaces the one held for the earlier target. The lambda captures
    // this, so the switch must stay at the same address while subscribed.
    void Follow() {
        _relay = _target->OnUpgradeUpdated().Add([this](UpgradeType t, int level, bool now) { _updated(t, level, now); });
    }
    IRunUpgrades* _target;
    CallbackList<UpgradeType, int, bool> _updated;
    // Declared after _updated and therefore destroyed before it, while the list that the relay
    // writes to still exists.
    Engine::Connection _relay;
};

class SwitchableTicketMultiplier final : public ITicketMultiplier {
public:
    explicit SwitchableTicketMultiplier(ITicketMultiplier& fallback) : _target(&fallback) {}
    void SetTarget(ITicketMultiplier& target) { _target = &target; }
    int CurrentMultiplier() const override { return _target->CurrentMultiplier(); }
    // The run's multiplier lives in the target. After a switch in mid-run, RunMultiplier asks a
    // target that has not received this BeginRun from here.
    void BeginRun() override { _target->BeginRun(); }
    int RunMultiplier() const override { return _target->RunMultiplier(); }
    void ResetRun() override { _target->ResetRun(); }
    bool IsEndScreenEnabled() const override { return _target->IsEndScreenEnabled(); }

private:
    ITicketMultiplier* _target;
};

class SwitchableTicketsFeature final : public ITicketsFeature {
public:
    explicit SwitchableTicketsFeature(ITicketsFeature& fallback) : _target(&fallback) {}
    void SetTarget(ITicketsFeature& target) { _target = &target; }
    bool IsTicketsFeatureEnabled() const override { return _target->IsTicketsFeatureEnabled(); }
    int TicketsFeatureActivationLevel() const override { return _target->TicketsFeatureActivationLevel(); }

private:
    ITicketsFeature* _target;
};

// Looks for the levels manager, the level progress service, the attempt tracker and the
// currencies when the scope is built; with the levels manager found, the built-in hills stay unloaded.
class RunLevelBinder final : public Engine::Component, public Engine::IInjectable {
public:
    RunLevelBinder();
    // Declared here and defined elsewhere because Adapters is incomplete in this header, and the
    // unique_ptr can only delete it where the full type is known.
    ~RunLevelBinder() override;
    void Set(SwitchableRunLevel* level, SwitchableRunProgress* progress, SwitchableRunAttempts* attempts, RunLevelHost* host,
             StoredRunAttempts* fallbackAttempts);
    void SetWallet(SwitchableRunWallet* wallet) { _wallet = wallet; }
    void SetAnalytics(SwitchableRunAnalytics* analytics) { _analytics = analytics; }
    void SetEconomy(SwitchableRunUpgrades* upgrades, SwitchableTicketMultiplier* multiplier, SwitchableTicketsFeature* tickets) {
        _upgrades = upgrades;
        _multiplier = multiplier;
        _tickets = tickets;
    }
    void Inject(Engine::Container& container) override;
    bool Bound() const { return _bound; }

private:
    struct Adapters;
    // These links are raw and not owned. They start null, so a part of the run that was never
    // handed over stays null.
    SwitchableRunLevel* _level = nullptr;
    SwitchableRunProgress* _progress = nullptr;
    SwitchableRunAttempts* _attempts = nullptr;
    RunLevelHost* _host = nullptr;
    StoredRunAttempts* _fallbackAttempts = nullptr;
    SwitchableRunWallet* _wallet = nullptr;
    SwitchableRunAnalytics* _analytics = nullptr;
    SwitchableRunUpgrades* _upgrades = nullptr;
    SwitchableTicketMultiplier* _multiplier = nullptr;
    SwitchableTicketsFeature* _tickets = nullptr;
    std::unique_ptr<Adapters> _adapters;
    bool _bound = false;
};

class GameManager;
// The run's descriptor for the analytics facade, from the game manager.
void RegisterRunAnalyticsSource(Engine::ContainerBuilder& builder, GameManager& manager, const IRunLevel& level);

} // namespace Frostmere
