/*
 * Stands in for the services around a run, so that tests can watch what the run does to them.
 * Currencies keep their balance in local storage, analytics count their calls before logging them,
 * and spends are recorded in a list. Register puts the fakes into the container under the
 * interfaces the run asks for.
 */
#include "RunFakes.h"

#include "engine/core/Log.h"
#include "engine/di/ContainerBuilder.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>

namespace RunTesting {

int StoredRunCurrency::Value() const { return LocalStorage::GetInt(_id, _default); }

void StoredRunCurrency::AddValue(int amount, bool) {
    // Added in 64 bits, so a large sum cannot overflow before the clamp; a balance of 5 less 8
    // becomes 0.
    const long long sum = static_cast<long long>(Value()) + amount;
    LocalStorage::SetInt(_id, static_cast<int>(std::clamp<long long>(sum, 0, 0x7fffffff)));
}

void StoredRunCurrency::SubValue(int amount) { AddValue(-amount, false); }

// Only counts the amount and leaves the balance alone. With holdFountain set, the callback waits
// in held until the test calls it.
void StoredRunCurrency::EmitAsync(const Engine::Vector3&, int amount, const Engine::Vector3&, std::function<void()> done) {
    if (amount > 0) emitted += amount;
    if (holdFountain) held.push_back(std::move(done));
    else if (done) done();
}

StoredRunWallet::StoredRunWallet() : coins("_coins", 0, true), gems("_diamonds", 0, true), tickets("_sledpass", 5) {}

void StoredRunWallet::ReportSpend(IRunCurrency& currency, int amount, const RunTransaction& transaction) {
    spends.push_back(transaction);
    Engine::Log::Info("[Run] Spent {} {} for {}", amount, currency.ID(), transaction.reason);
}

void CountingRunAnalytics::LevelStart(const RunInfo& info) {
    ++starts;
    LoggedRunAnalytics::LevelStart(info);
}

void CountingRunAnalytics::LevelCompleted(const RunInfo& info) {
    ++completions;
    LoggedRunAnalytics::LevelCompleted(info);
}

void CountingRunAnalytics::LevelFail(const RunInfo& info) {
    ++fails;
    LoggedRunAnalytics::LevelFail(info);
}

void RunFakes::Register(Engine::ContainerBuilder& b) {
    b.RegisterInstance<DefaultRunLevel>(level).AsSelf().As<IRunLevel>();
    b.RegisterInstance<IRunProgress>(progress);
    b.RegisterInstance<IRunUpgrades>(upgrades);
    b.RegisterInstance<ITicketMultiplier>(ticketMultiplier);
    b.RegisterInstance<ITicketsFeature>(ticketsFeature);
    b.RegisterInstance<IRunAttempts>(attempts);
    b.RegisterInstance<IRunWallet>(wallet);
    b.RegisterInstance<IRunAnalytics>(analytics);
    // One feedback object answers for three interfaces, so its records end up in one place.
    b.RegisterInstance(feedback).As<IRunFeedback, IHaptics, IFogDensity>();
    b.RegisterInstance<IRunOffers>(offers);
    b.RegisterInstance<IRiderWardrobe>(wardrobe);
    b.RegisterInstance<IRunStickInput>(input);
}

} // namespace RunTesting
