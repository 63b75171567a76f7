/*
 * Does two independent jobs: it sends currency icons to the currency's label, and it reveals a
 * bought item. A flight leaves no state here and reports through its callbacks. A reveal passes
 * from StartShowItemPurchase through a countdown in Update to FinishShowItemPurchase, and the
 * item, the completion callback and the dimmer handle are held between those calls.
 * BuildItemWindow has to run first for a window to appear; the dimmer and the callbacks work
 * without it.
 */
#include "game/economy/rewards/ui/RewardProcessingScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/TweenWindow.h"

#include <algorithm>

namespace Frostmere {

void RewardProcessingScreen::Inject(Engine::Container& container) {
    const auto* ui = GetRuntime().GetSystem<Engine::UiSystem>();
    // The dimmer sits in the same layer; a scene built without it reveals without darkening.
    Construct(container.Resolve<Runtime::Features::Rewards::IRewardFlights>(), ui ? ui->Icons() : nullptr,
              container.TryResolve<ShadowScreen>());
}

void RewardProcessingScreen::Construct(Runtime::Features::Rewards::IRewardFlights& flights, const Engine::SpriteAtlas* atlas,
                                       ShadowScreen* shadow) {
    _flights = &flights;
    _atlas = atlas;
    _shadow = shadow;
}

void RewardProcessingScreen::BuildItemWindow(UI::ScreenKit& kit, Engine::GameObject& parent) {
    auto& panel = kit.Panel(parent, "ItemPurchase", {560, 520}, "PURCHASED", UI::Palette::Blue);
    auto& window = panel.AddComponent<TweenWindow>();
    window.SetHiddenScale({0.7f, 0.7f});
    auto& icon = kit.Icon(panel, "Icon", "star", {200, 200});
    UI::ScreenKit::Place(icon.GetGameObject(), {0.5f, 0.5f}, {0, 50}, {200, 200});
    auto& name = kit.Label(panel, "Name", "", 40, UI::Palette::Ink, true);
    UI::ScreenKit::Place(name.GetGameObject(), {0.5f, 0.5f}, {0, -85}, {500, 60});
    auto& close = kit.Button(panel, "Close", "GREAT!", UI::Palette::Green, UI::Palette::GreenShade, {260, 80}, 34);
    UI::ScreenKit::Place(close.GetGameObject(), {0.5f, 0}, {0, 40}, {260, 80}, {0.5f, 0});
    // The listener holds a Ref instead of a bare this, so a click that arrives after the screen is
    // gone does nothing.
    Engine::Ref<RewardProcessingScreen> self(this);
    close._onClick.AddPersistentListener([self] {
        if (self) self->FinishShowItemPurchase();
    });
    _itemWindow = &window;
    _itemIcon = &icon;
    _itemName = &name;
    panel.SetActive(false);
}

void RewardProcessingScreen::StartShowItemPurchase(ItemPurchaseReveal item, std::function<void()> opening,
                                                   std::function<void()> complete) {
    if (item.title.empty()) return;
    _itemPurchaseCompleteCallback = std::move(complete);
    _item = std::move(item);
    _revealing = true;
    // The handle of a reveal that is still open is given back before a new one is taken, so two
    // reveals in a row do not hold the dimmer twice.
    _itemShadowScreenHandle.Dispose();
    if (_shadow) _itemShadowScreenHandle = _shadow->Show();
    if (opening) opening();
    // The window fills in two frames later, once the grant's own screens have settled.
    _framesUntilShown = 2;
}

void RewardProcessingScreen::Update() {
    // A negative count means idle. From 2, the first Update leaves 1 and returns; the second
    // reaches 0, goes on and sets -1, so the window is filled once per reveal.
    if (_framesUntilShown < 0 || --_framesUntilShown > 0) return;
    _framesUntilShown = -1;
    if (_itemName) _itemName->SetText(_item.title);
    // An icon the atlas does not know leaves the image as it was.
    if (_itemIcon && _atlas)
        if (const auto* sprite = _atlas->Find(_item.icon)) _itemIcon->SetSprite(sprite);
    if (_itemWindow) _itemWindow->SetActive(true);
}

void RewardProcessingScreen::FinishShowItemPurchase() {
    _itemShadowScreenHandle.Dispose();
    // Closing before the countdown has ended also calls off the window that was still to open.
    _framesUntilShown = -1;
    _revealing = false;
    if (_itemWindow) _itemWindow->SetActive(false);
    // The callback is moved out and the state cleared before it runs, so it can start another
    // reveal without this call wiping the new item or callback.
    auto complete = std::move(_itemPurchaseCompleteCallback);
    _itemPurchaseCompleteCallback = nullptr;
    _item = {};
    if (complete) complete();
}

float RewardProcessingScreen::Stagger(int icons) {
    // Returning here also avoids a division by zero. Five icons share half a second and start 0.1
    // s apart; twenty share the full second and start 0.05 s apart.
    if (icons <= 0) return 0;
    return std::clamp(icons / 10.0f, 0.05f, 1.0f) / static_cast<float>(icons);
}

void RewardProcessingScreen::EmitCurrencyReceive(Currency& currency, int count, const Engine::RectTransform& fromRect, float,
                                                 float, std::function<void()> onComplete, bool updateCurrency) {
    const int icons = currency.GetCountToSpawn(count);
    // With nothing to fly, onComplete runs at once, so a caller that waits for it still goes on.
    // The missing label below is handled the same way.
    if (icons <= 0 || !_flights) {
        if (onComplete) onComplete();
        return;
    }
    const auto* label = currency.IconRectTransform();
    const Engine::Image* target = label ? label->Icon() : nullptr;
    if (!target) {
        Engine::Log::Warning("[RewardProcessingScreen] IconRectTransform is null for {}, skipping fly-to animation.",
                             currency.Name());
        if (onComplete) onComplete();
        return;
    }
    Runtime::Features::Rewards::FlightOptions options;
    options.staggerOverride = Stagger(icons);
    // The icons are thrown out, wait half a second in all, then fly in.
    options.holdDuration = 0.38f;
    // The callbacks keep a plain pointer, so the currency has to outlive both the flight and the
    // delayed update.
    Currency* shown = &currency;
    options.callbackPerObject = [shown] { shown->NotifyIconLanded(1); };
    options.finalCallback = std::move(onComplete);
    // The label's own update is timed from the start of the last icon plus one second, not from
    // the landings: five icons give 0.1 * 4 + 1 = 1.4 s.
    if (updateCurrency)
        if (auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>())
            tweens->DelayedCall(options.staggerOverride * static_cast<float>(icons - 1) + 1.0f, [shown] { shown->Update(); });
    // Nobody awaits the task; the landings and the end are reported through the callbacks in
    // options. Without an atlas the sprite is null.
    _flights
        ->LaunchFlightAsync(_atlas ? _atlas->Find(currency.Icon()) : nullptr, fromRect, *target->GetRectTransform(), icons,
                            std::move(options))
        .Forget();
}

} // namespace Frostmere
