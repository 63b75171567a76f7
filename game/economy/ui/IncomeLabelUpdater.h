#pragma once
// Shows the income upgrade's multiplier ("x1.5") on its card. A level reached by completing a
// cycle waits for the cycle's presenters to finish, then shows with a punch (when the remote
// switch has text).
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/config/OverrideInfo.h"
#include "game/shell/events/UpgradeEvents.h"

#include <memory>
#include <string>
#include <vector>

namespace Frostmere {

class UpgradesManager;

namespace UI {

class IncomeLabelUpdater final : public Engine::Component {
public:
    const char* TypeName() const override { return "IncomeLabelUpdater"; }
    // May come after the component was enabled (it is added to a shown card): it then listens
    // and shows the stored level at once, not the label's placeholder.
    void Setup(UpgradesManager& manager);
    static std::string IncomeText(int level);

    Engine::Ref<Engine::Text> _incomeLabel;
    Runtime::Utils::Database::OverrideInfoString _punchScaleAB{true, std::nullopt, {"Economy", "income_label_punch", "value"}};

    void OnEnable() override;
    void OnDisable() override;
    void UpdateIncome(int level);
    bool CyclePending() const { return static_cast<bool>(_cycleCompleteHandle); }

private:
    void OnCycleComplete(std::shared_ptr<Upgrades::CycleCompleteHandle> handle);
    int IncomeLevel() const;

    UpgradesManager* _manager = nullptr;
    std::shared_ptr<Upgrades::CycleCompleteHandle> _cycleCompleteHandle;
    Engine::Connection _cycleDone;
    std::vector<Engine::Connection> _subscriptions;
};

} // namespace UI
} // namespace Frostmere
