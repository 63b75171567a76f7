#pragma once
// The currency bar at the top of the screen: one label per currency the game can show, of which
// it shows the set the UI manager picks for the current window or popup.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

#include <unordered_map>
#include <vector>

namespace Engine {
class GameObject;
class HorizontalOrVerticalLayoutGroup;
} // namespace Engine

namespace Frostmere {
class Currency;
class IAttemptTracker;
class ILevelsProgressionTracker;
class TicketsFeatureConfig;
} // namespace Frostmere

namespace Frostmere::UI {

class CurrencyLabel;

class CurrenciesHUD final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "CurrenciesHUD"; }

    void Construct(const TicketsFeatureConfig* ticketsConfig, const ILevelsProgressionTracker* levelsTracker,
                   const IAttemptTracker* attemptTracker);
    void Inject(Engine::Container& container) override;

    void SetLabels(std::vector<CurrencyLabel*> labels) { _currencies = std::move(labels); }
    void SetTicketsCurrency(Currency* tickets) { _ticketsCurrency = tickets; }
    void SetHideOnFirstLaunch(bool value) { _hideOnFirstLaunch = value; }

    void SetActiveCurrencies(const std::vector<Currency*>* currencies);
    void SetVisible(bool visible);

private:
    std::vector<CurrencyLabel*> _currencies;
    Currency* _ticketsCurrency = nullptr;
    bool _hideOnFirstLaunch = false;
    std::unordered_map<Currency*, Engine::GameObject*> _map;
    bool _mapped = false;
    const TicketsFeatureConfig* _ticketsConfig = nullptr;
    const ILevelsProgressionTracker* _levelsTracker = nullptr;
    const IAttemptTracker* _attemptTracker = nullptr;
};

} // namespace Frostmere::UI
