/*
 * Keeps a text label in step with the income upgrade's level, written as a multiplier. Enabling
 * subscribes to the manager and draws the stored level, and later level events redraw it directly.
 * While a cycle handle is held those events are ignored, and the handle's completion redraws from
 * the stored level instead. Disabling drops both the subscriptions and the handle.
 */
#include "game/economy/ui/IncomeLabelUpdater.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

namespace Frostmere::UI {

std::string IncomeLabelUpdater::IncomeText(int level) { return fmt::format("x{}", Extensions::CalculateCubicGrowth(level)); }

int IncomeLabelUpdater::IncomeLevel() const {
    UpgradePrefsInt* income = _manager ? _manager->Income() : nullptr;
    return income ? income->Value() : 0;
}

void IncomeLabelUpdater::Setup(UpgradesManager& manager) {
    const bool listening = IsActiveAndEnabled() && _manager;
    // Lets go of the old manager's events and of a pending cycle before the pointer changes.
    if (listening) OnDisable();
    _manager = &manager;
    if (IsActiveAndEnabled()) OnEnable();
}

void IncomeLabelUpdater::OnEnable() {
    if (!_manager) return;
    _subscriptions.clear();
    _subscriptions.push_back(_manager->OnUpgradeUpdated.Add([this](UpgradeType type, std::int32_t level, bool) {
        if (type == UpgradeType::Income && !_cycleCompleteHandle) UpdateIncome(level);
    }));
    _subscriptions.push_back(
        _manager->OnUpgradeCycleComplete.Add([this](UpgradeType type, std::shared_ptr<Upgrades::CycleCompleteHandle> handle) {
            if (type == UpgradeType::Income && handle) OnCycleComplete(std::move(handle));
        }));
    // Catches up with levels gained while disabled, including one whose pending cycle OnDisable
    // dropped; that one appears without a punch.
    UpdateIncome(IncomeLevel());
}

void IncomeLabelUpdater::OnDisable() {
    _subscriptions.clear();
    _cycleDone.Release();
    _cycleCompleteHandle.reset();
}

void IncomeLabelUpdater::UpdateIncome(int level) {
    if (_incomeLabel) _incomeLabel->SetText(IncomeText(level));
}

void IncomeLabelUpdater::OnCycleComplete(std::shared_ptr<Upgrades::CycleCompleteHandle> handle) {
    // A newer cycle replaces a pending one, so the older handle's completion no longer reaches the
    // label.
    _cycleDone.Release();
    _cycleCompleteHandle = std::move(handle);
    _cycleDone = _cycleCompleteHandle->OnComplete.Add([this] {
        // The move also empties the member, so level events draw again from here on.
        auto keep = std::move(_cycleCompleteHandle); // its list is being walked
        _cycleDone.Release();
        UpdateIncome(IncomeLevel());
        const auto punch = _punchScaleAB.Get();
        if (!punch || punch->empty() || !_incomeLabel) return;
        if (auto* tweens = Tweens::Of(*this))
            Tweens::PunchScale(*tweens, _incomeLabel->GetGameObject(), Engine::Vector3(1.3f), 0.35f).SetDelay(0.15f);
    });
}

} // namespace Frostmere::UI
