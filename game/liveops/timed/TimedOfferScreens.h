#pragma once
// Where the chain offer, the piggy bank and Black Friday find their views, and the component that
// builds those views into the game's interface when the scope injects it: popups under the popup
// manager, buttons on the main menu's right panel.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"
#include "game/liveops/blackfriday/BlackFriday.h"
#include "game/liveops/chain/ChainOffer.h"
#include "game/liveops/piggy/PiggyBank.h"

namespace Frostmere::UI {
class PopupManager;
class WindowManager;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::TimedOffers {

// The views by popup id and by right-panel button type.
class UiViews {
public:
    UiViews(Frostmere::UI::PopupManager& popups, Frostmere::UI::WindowManager& windows) : _popups(popups), _windows(windows) {}

protected:
    template <typename T>
    T* Popup(const char* id);
    template <typename T>
    T* Button();
    Frostmere::UI::PopupManager& _popups;
    Frostmere::UI::WindowManager& _windows;
};

class UiChainScreens final : public UiViews, public ChainOffer::IChainOfferScreens {
public:
    using UiViews::UiViews;
    ChainOffer::UI::IChainOfferPopup* FindPopup() override;
    ChainOffer::UI::IChainOfferMenuButton* FindMenuButton() override;
};

class UiPiggyScreens final : public UiViews, public Piggybank::IPiggyBankScreens {
public:
    using UiViews::UiViews;
    Piggybank::UI::IPiggyBankPopup* FindPopup() override;
    Piggybank::UI::IPiggyBankMenuButton* FindMenuButton() override;
    Piggybank::UI::IPiggyBankRewardScreen* FindRewardScreen() override;
    void Enqueue(const std::string& popupId) override;
};

class UiBlackFridayScreens final : public UiViews, public BlackFriday::IBlackFridayScreens {
public:
    using UiViews::UiViews;
    BlackFriday::UI::IBlackFridayPopup* FindPopup() override;
    BlackFriday::UI::IBlackFridayMenuButton* FindMenuButton() override;
};

class TimedOfferScreens final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "TimedOfferScreens"; }
    void Inject(Engine::Container& container) override;

private:
    bool _built = false;
};

} // namespace Frostmere::Runtime::Features::TimedOffers
