#pragma once
// Flies the icons of a currency grant from where it was granted to the currency's label in the
// bar; with updateCurrency the label catches up by itself once the icons are in. Also reveals an
// item taken from the store over the dimmer until its close button is pressed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/economy/rewards/ui/PickUpNotices.h"
#include "game/ui/TweenWindow.h"

#include <functional>
#include <string>

namespace Engine {
class Image;
class RectTransform;
class SpriteAtlas;
class Text;
} // namespace Engine

namespace Frostmere::Runtime::Features::Rewards {
class IRewardFlights;
}

namespace Frostmere {

class Currency;
namespace UI {
class ScreenKit;
}

// What the reveal shows of a taken product: the store hands in its title and icon.
struct ItemPurchaseReveal {
    std::string title;
    std::string icon;
};

class RewardProcessingScreen final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "RewardProcessingScreen"; }
    void Inject(Engine::Container& container) override;
    void Construct(Runtime::Features::Rewards::IRewardFlights& flights, const Engine::SpriteAtlas* atlas,
                   ShadowScreen* shadow = nullptr);
    // The reveal window with its icon, name and close button, hidden until a reveal.
    void BuildItemWindow(UI::ScreenKit& kit, Engine::GameObject& parent);

    // Callers pass 0.05 and 1 s, a set of daily tasks 0.35 and 1 s, a task's currency 0.05 and 0.35 s.
    void EmitCurrencyReceive(Currency& currency, int count, const Engine::RectTransform& fromRect, float intervalPerItem,
                             float maxTotalDuration, std::function<void()> onComplete, bool updateCurrency);
    // All m icons start within a second: (m / 10 held to 0.05 … 1) / m apart.
    static float Stagger(int icons);

    // Nothing shows, and neither callback runs, for an item without a title.
    void StartShowItemPurchase(ItemPurchaseReveal item, std::function<void()> opening, std::function<void()> complete);
    // The close button's: hides the reveal, gives the dimmer back and runs the kept callback.
    void FinishShowItemPurchase();
    bool IsRevealing() const { return _revealing; }

    void Update() override;

private:
    Runtime::Features::Rewards::IRewardFlights* _flights = nullptr;
    const Engine::SpriteAtlas* _atlas = nullptr;
    ShadowScreen* _shadow = nullptr;
    Engine::Ref<TweenWindow> _itemWindow;
    Engine::Ref<Engine::Image> _itemIcon;
    Engine::Ref<Engine::Text> _itemName;
    ItemPurchaseReveal _item;
    ShadowScreen::ActionDisposable _itemShadowScreenHandle;
    std::function<void()> _itemPurchaseCompleteCallback;
    bool _revealing = false;
    int _framesUntilShown = -1;
};

} // namespace Frostmere
