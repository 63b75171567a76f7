/*
 * Builds the main menu's upgrade cards and keeps them in step with the upgrades they sell. The
 * builder component lays out the widgets in Start, and BuildCard gathers pointers to them in Parts
 * and passes them to UpgradeCard::Setup, which needs them complete. From then on the manager's
 * events refresh level, points and buttons, while a click goes through PurchaseWith to the upgrade
 * and comes back through a callback. The points can lag behind the level while a cycle handle is
 * held. MenuBoosterController decides separately when the extra booster card slides in.
 */
#include "game/economy/ui/UpgradeCards.h"

#include "game/economy/ui/UpgradeCardIcons.h"
#include "game/run/collectables/CollectableSounds.h"

#include "game/economy/ui/IncomeLabelUpdater.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/ScreenKit.h"
#include "game/shell/audio/AudioExtension.h"
#include "engine/ui/UiParticleSystem.h"
#include "game/ui/HapticButton.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WidgetKitExtras.h"
#include "game/ui/TweenTranslate.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTweens.h"
#include "game/ui/WindowManager.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Frostmere::UI {

namespace {

// A null object is skipped, and SetActive is called only on a real change, so repeated refreshes
// don't switch an object that is already in the wanted state.
void Show(Engine::GameObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}
void Show(Engine::Component* button, bool shown) {
    if (button) Show(&button->GetGameObject(), shown);
}
void SetText(Engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}
// Without a tween manager, or with a delay of zero or less, the callback runs before this function
// returns. Callers must therefore have their state ready before the call. Otherwise the delayed
// call carries the owner as its target.
void After(Engine::Component& owner, float seconds, std::function<void()> callback) {
    auto* tweens = Tweens::Of(owner);
    if (seconds <= 0 || !tweens) {
        callback();
        return;
    }
    tweens->DelayedCall(seconds, std::move(callback)).SetTarget(Engine::Ref<Engine::Object>(&owner));
}

int Remainder(int a, int n) { return a % n; } // takes the sign of the dividend

} // namespace

// Setup and OnEnable may come in either order. Whichever finds both the manager and an active card
// runs Initialise, and _initialised keeps it to one run. The parts are stored first because
// Initialise writes to the labels and hooks up the buttons.
void UpgradeCard::Setup(UpgradesManager& manager, UpgradeType type, Parts parts, const Engine::SpriteAtlas* sprites) {
    _manager = &manager;
    _upgradeType = type;
    _parts = std::move(parts);
    _sprites = sprites;
    // Built under an active menu, the card was enabled before it knew its upgrade.
    if (!_initialised && GetGameObject().ActiveInHierarchy()) Initialise();
}

// A card without an upgrade also reports 0, so 0 alone doesn't prove that the upgrade is free.
std::int32_t UpgradeCard::Price() const {
    UpgradePrefsInt* upgrade = ActiveSO();
    return upgrade ? upgrade->Price() : 0;
}

// Answers only for upgrades with the Upgrades strategy and a soft currency, and a level without a
// soft price counts as not affordable. It looks at neither the active currency nor the top level,
// which UpdateState checks by itself. A balance equal to the price is enough.
bool UpgradeCard::EnoughtSoftCurrency() const {
    UpgradePrefsInt* upgrade = ActiveSO();
    if (!upgrade || upgrade->Strategy() != UpgradeStrategy::Upgrades || !upgrade->SoftCurrency()) return false;
    auto price = upgrade->SoftPriceOf(upgrade->Value());
    return price && upgrade->SoftCurrency()->Value() >= *price;
}

void UpgradeCard::Punch(float delay) {
    // PunchRotation is looked up when the delay ends, not when Punch is called. A card without
    // that component simply does nothing.
    After(*this, delay, [this] {
        if (auto* punch = GetGameObject().GetComponent<PunchRotation>()) punch->Apply();
    });
}

int UpgradeCard::LitPoints(std::int32_t level, int points) {
    if (points <= 0) return 0;
    // With 5 points, level 5 gives 4 + 1 = 5 lit, and level 6 gives 0 + 1 = 1, the start of the
    // next cycle. Level 0 gives -1 + 1 = 0, and the clamp keeps lower levels from going negative.
    return std::max(0, Remainder(level - 1, points) + 1);
}

// The level is the one just reached, so the first purchase from level 1 arrives as 2. With 5
// points the step is 0.2 / 4 = 0.05: level 2 plays at 0.9, level 6 at 1.1, and level 7 falls back
// to 0.9. Fewer than two points would make the divisor zero or negative, hence the fixed pitch.
float UpgradeCard::PitchByLevel(std::int32_t level, int points) {
    if (points < 2) return 0.9f;
    return 0.9f + (0.2f / static_cast<float>(points - 1)) * static_cast<float>(Remainder(level - 2, points));
}

void UpgradeCard::OnEnable() {
    if (!_initialised && _manager) Initialise();
}

void UpgradeCard::Initialise() {
    // Set before anything else because UpdateState returns early while this is false, and
    // OnLevelUpdated below already relies on it.
    _initialised = true;
    if (!_manager) return;
    // The manager's events carry the upgrade type as an argument, so each handler first drops
    // those meant for other cards.
    auto mine = [this](UpgradeType type) { return type == _upgradeType; };
    _subscriptions.push_back(_manager->OnUpgradeUpdated.Add([this, mine](UpgradeType t, std::int32_t v, bool now) {
        if (mine(t)) OnLevelUpdated(v, now);
    }));
    _subscriptions.push_back(
        _manager->OnUpgradeCycleComplete.Add([this, mine](UpgradeType t, std::shared_ptr<Upgrades::CycleCompleteHandle> h) {
            if (mine(t)) OnCycle(std::move(h));
        }));
    auto refresh = [this, mine](UpgradeType t) {
        if (mine(t)) UpdateState();
    };
    _subscriptions.push_back(_manager->OnUpgradeActiveCurrencyChanged.Add(refresh));
    _subscriptions.push_back(_manager->OnUpgradeSoftCurrencyUpdated.Add(refresh));
    _subscriptions.push_back(_manager->OnUpgradeRestart.Add(refresh));
    if (UpgradePrefsInt* upgrade = ActiveSO()) {
        // Init comes before the first read of the value. The first level is shown with immediately
        // set to true, so an opening card doesn't play the pop of its last point.
        upgrade->Init();
        OnLevelUpdated(upgrade->Value(), true);
    } else {
        SetPoints(0, true);
    }
    SetText(_parts.levelLabel, std::to_string(ActiveSO() ? ActiveSO()->Value() : 0));
    // Each listener passes its own button on, since PurchaseWith works out the currency from which
    // button was pressed.
    for (TweenButton* button : {_parts.purchaseButton, _parts.cardButton, _parts.purchaseButtonHard})
        if (button) _subscriptions.push_back(button->_onClick.AddListener([this, button] { PurchaseWith(button); }));
    if (HapticButton* ads = _parts.purchaseButtonAds)
        _subscriptions.push_back(ads->OnClick.AddListener([this, ads] { PurchaseWith(ads); }));
    UpdateState();
}

// The shared flag turns false first, so a purchase result that arrives later leaves the card alone
// even while its memory still exists. Then the subscriptions go, as their handlers capture this
// card.
void UpgradeCard::OnDestroy() {
    *_alive = false;
    _subscriptions.clear();
    DropHandle();
}

void UpgradeCard::DropHandle() {
    // The connection is released while the handle that owns its callback list is still held. In
    // the other order the handle, and the list with it, could be gone first.
    _cycleCompleteId.Release();
    _cycleHandle.reset();
}

// The number and the buttons follow the new level at once, but the points may not. If a cycle
// handle arrived earlier and someone has acquired it, the points keep their old state until the
// handle's OnComplete. If nobody has acquired it, the handle is dropped and the points are set
// here.
void UpgradeCard::OnLevelUpdated(std::int32_t value, bool immediately) {
    Show(_parts.levelCircle, value > 0);
    SetText(_parts.levelLabel, std::to_string(value));
    UpdateState();
    // The points wait for the showcase of a completed cycle.
    if (_cycleHandle && _cycleHandle->IsAcquired()) return;
    DropHandle();
    SetPoints(value, immediately);
}

// A new cycle replaces the one before it, so at most one handle can hold back the points.
void UpgradeCard::OnCycle(std::shared_ptr<Upgrades::CycleCompleteHandle> handle) {
    DropHandle();
    _cycleHandle = std::move(handle);
    std::weak_ptr<bool> alive = _alive;
    _cycleCompleteId = _cycleHandle->OnComplete.Add([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        auto keep = _cycleHandle; // dropping it here must not free the list being walked
        _cycleHandle.reset();
        // The level is read again at completion instead of being captured with the cycle, so
        // levels bought during the showcase are counted too.
        if (UpgradePrefsInt* upgrade = ActiveSO()) SetPoints(upgrade->Value(), false);
    });
}

// Lights the points of the current cycle and pops the last lit one. With 5 points and level 7, two
// are lit and the one at index 1 grows from 0 to full size. An empty list or level 0 leaves
// nothing to animate. Entries must not be null, because the last lit one is dereferenced.
void UpgradeCard::SetPoints(std::int32_t level, bool immediate) {
    const int n = static_cast<int>(_parts.upgradePoints.size());
    if (n == 0) return;
    const int lit = LitPoints(level, n);
    for (int i = 0; i < n; ++i) Show(_parts.upgradePoints[static_cast<std::size_t>(i)], i < lit);
    if (lit <= 0) return;
    Engine::GameObject& last = *_parts.upgradePoints[static_cast<std::size_t>(lit - 1)];
    auto* tweens = Tweens::Of(*this);
    // An earlier pop of the same point may still be running and would go on writing its scale.
    // Killing by target works because the tween below registers the point itself as its target.
    if (tweens) tweens->KillTarget(Engine::Ref<Engine::Object>(&last));
    if (immediate || !tweens) {
        last.GetTransform().SetLocalScale(Engine::Vector3(1));
        return;
    }
    last.GetTransform().SetLocalScale(Engine::Vector3(0));
    Tweens::Scale(*tweens, last, Engine::Vector3(1), 0.25f)
        .SetEase(Engine::Ease::OutBack)
        .SetTarget(Engine::Ref<Engine::Object>(&last));
}

// With the Upgrades strategy the caller's format is filled in at run time, so it must be valid fmt
// syntax or fmt throws. Other strategies ignore it and choose the wording by value: at value 2 and
// price 50 the text is UPGRADE, a line break, the sprite tag and 50. The tag's index 0 refers to
// the sprite set given to the label in BuildCard.
std::string UpgradeCard::FormatHardButtonText(const std::string& format) const {
    UpgradePrefsInt* upgrade = ActiveSO();
    if (!upgrade) return {};
    const std::int32_t price = upgrade->Price();
    if (upgrade->Strategy() == UpgradeStrategy::Upgrades)
        return fmt::format(fmt::runtime(format), Extensions::FormatIdleNumber(price));
    if (price == 0) return "UNLOCK\nFREE";
    return fmt::format("{}\n<sprite=0>{}", upgrade->Value() > 0 ? "UPGRADE" : "UNLOCK", price);
}

void UpgradeCard::UpdateState() {
    UpgradePrefsInt* upgrade = ActiveSO();
    if (!_initialised || !upgrade) return;
    // The buttons share one place on the card, so at most the one matching the active currency is
    // left visible.
    const CurrencyType type = upgrade->ActiveCurrencyType();
    Show(_parts.purchaseButton, type == CurrencyType::Soft);
    Show(_parts.purchaseButtonHard, type == CurrencyType::Hard);
    Show(_parts.purchaseButtonAds, type == CurrencyType::Ads);
    switch (type) {
    case CurrencyType::Ads: SetInteractableDelayed(_parts.purchaseButtonAds, 1.0f); break;
    case CurrencyType::Hard:
        // The hard button stays clickable below the top level whatever the player owns. A purchase
        // that doesn't start is reported through OnNotUpgraded, which the booster controller uses
        // to open the store.
        if (_parts.purchaseButtonHard) _parts.purchaseButtonHard->SetInteractable(!upgrade->IsMaxLevel());
        SetText(_parts.hardPriceText, upgrade->IsMaxLevel() ? "MAX" : FormatHardButtonText(HardFormat));
        break;
    case CurrencyType::Soft: {
        // A level without a price cannot be bought: the button says so instead of "0".
        auto price = upgrade->SoftPriceOf(upgrade->Value());
        // A missing currency, a missing price, a short balance or the top level each disable the
        // button. With a price of 100, a balance of 100 still buys and 99 doesn't.
        Currency* soft = upgrade->SoftCurrency();
        if (_parts.purchaseButton)
            _parts.purchaseButton->SetInteractable(soft && price && soft->Value() >= *price && !upgrade->IsMaxLevel());
        SetText(_parts.priceText, upgrade->IsMaxLevel() ? "MAX" : price ? Extensions::FormatIdleNumber(*price) : "-");
        // The icon keeps its present sprite when the atlas has none for this currency.
        if (_parts.softCurrencyIcon && soft && _sprites)
            if (const auto* sprite = _sprites->Find(soft->Icon())) _parts.softCurrencyIcon->SetSprite(sprite);
        break;
    }
    }
}

void UpgradeCard::SetInteractableDelayed(Engine::Selectable* button, float delay) {
    if (!button) return;
    if (_parts.cardButton) _parts.cardButton->SetInteractable(false);
    button->SetInteractable(false);
    if (_pendingReenable) {
        auto pending = std::move(_pendingReenable);
        _pendingReenable = {};
        pending();
    }
    // The number marks the newest request. If a second call comes before the first delay ends, the
    // first timer finds 1 against 2 and does nothing. Without the check it would run the second
    // request's re-enable too early.
    const std::uint64_t generation = ++_buttonDelayGeneration;
    // Stored before After is called, because After may run its callback straight away, and that
    // callback needs to find this function in place.
    _pendingReenable = [this, button] {
        if (_parts.cardButton) _parts.cardButton->SetInteractable(true);
        button->SetInteractable(true);
        Engine::GameObject& o = button->GetGameObject();
        // Scale and angle go back to rest first, so the punches start from the normal pose and not
        // from the middle of an earlier one.
        o.GetTransform().SetLocalScale(Engine::Vector3(1));
        Tweens::SetAngleZ(o, 0);
        if (auto* tweens = Tweens::Of(*this)) {
            Tweens::PunchScale(*tweens, o, Engine::Vector3(0.35f), 0.5f);
            Tweens::PunchRotation(*tweens, o, 10.0f, 0.35f);
        }
    };
    After(*this, delay, [this, generation] {
        if (generation != _buttonDelayGeneration || !_pendingReenable) return;
        auto pending = std::move(_pendingReenable);
        _pendingReenable = {};
        pending();
    });
}

// Starts a purchase in the currency that belongs to the pressed button. A missing upgrade or one
// at its top level only gives the error feedback, without telling OnNotUpgraded. A component that
// isn't one of this card's buttons throws std::invalid_argument.
void UpgradeCard::PurchaseWith(const Engine::Component* button, const std::string& location) {
    UpgradePrefsInt* upgrade = ActiveSO();
    if (!upgrade || upgrade->IsMaxLevel()) {
        PlayError();
        return;
    }
    const std::string buttonId = button ? button->GetGameObject().Name() : std::string();
    CurrencyType type;
    // The card as a whole follows the active currency, whereas the purchase buttons below each
    // stand for a fixed one.
    if (button == static_cast<const Engine::Component*>(_parts.cardButton)) type = upgrade->ActiveCurrencyType();
    else if (button == static_cast<const Engine::Component*>(_parts.purchaseButton)) type = CurrencyType::Soft;
    else if (button == static_cast<const Engine::Component*>(_parts.purchaseButtonHard)) type = CurrencyType::Hard;
    else if (button == static_cast<const Engine::Component*>(_parts.purchaseButtonAds)) type = CurrencyType::Ads;
    else throw std::invalid_argument("Unknown currency type");
    // The result can come back after the card is destroyed, as with a video that takes time. The
    // weak pointer notices freed memory and the flag a finished OnDestroy, and both are checked
    // before this card is touched.
    std::weak_ptr<bool> alive = _alive;
    const bool started = upgrade->Purchase(
        type,
        [this, alive](bool success, CurrencyType used) {
            if (alive.expired() || !*alive.lock()) return;
            if (success) {
                // Listeners hear of the upgrade before the card's own feedback. The level is then
                // read afresh, so the sound gets its pitch from the level just reached.
                _onUpgraded();
                if (UpgradePrefsInt* now = ActiveSO()) PlayPurchaseFeedback(now->Value());
                PlayUpgradeEffect();
                UpdateState();
            } else if (used == CurrencyType::Ads) {
                PlayError();
                _onNotUpgraded(CurrencyType::Ads);
            }
        },
        buttonId, location);
    // Covers a purchase refused at the start, in any currency. The callback above reports a
    // failure only for ads, which can start and still fail.
    if (!started) {
        PlayError();
        _onNotUpgraded(type);
    }
}

void UpgradeCard::PlayPurchaseFeedback(std::int32_t level) {
    // The cycle climbs in pitch as its points light up.
    if (_parts.upgradeSound) AudioExtension::Play(_parts.upgradeSound, -1, GetPitchByLevel(level));
    if (!animateOnUpgrade) return;
    // Quick purchases could otherwise begin a punch from a scale left over by the previous one.
    GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1));
    if (auto* tweens = Tweens::Of(*this)) Tweens::PunchScale(*tweens, GetGameObject(), Engine::Vector3(0.1f), 0.15f);
}

void UpgradeCard::PlayUpgradeEffect() {
    if (auto* burst = _parts.upgradeEffect) {
        // Stopped before playing, so that a second purchase during a running burst starts it
        // again.
        burst->Stop(true);
        burst->Play();
    }
}

void UpgradeCard::PlayError() {
    if (_parts.errorSound) AudioExtension::Play(_parts.errorSound);
    // Upright again before the shake, so repeated refusals don't add up to a lasting tilt. The
    // first swing goes to either side with equal chance.
    Tweens::SetAngleZ(GetGameObject(), 0);
    if (auto* tweens = Tweens::Of(*this)) {
        const float direction = GetRuntime().GetRandom().Value() < 0.5f ? -10.0f : 10.0f;
        Tweens::PunchRotation(*tweens, GetGameObject(), direction, 0.25f);
    }
}

MenuBoosterController::MenuBoosterController(UpgradesManager& manager, Engine::GameObject& holder, TweenTranslate* panel,
                                             UpgradeCard* card)
    : _manager(manager), _holder(&holder), _panel(panel), _card(card) {}

// The callbacks registered in Enable capture this controller, so they must be gone before it is.
MenuBoosterController::~MenuBoosterController() { Disable(); }

bool MenuBoosterController::ShouldShowCard(int levelIndex, std::int32_t sledLevel, std::int32_t boosterLevel, bool isFirstLaunch,
                                           bool boosterIsMaxLevel, std::int32_t sledThreshold) {
    if (isFirstLaunch || boosterIsMaxLevel) return false;
    // On level index 0 with booster level 0 and a threshold of 3, a sled at level 2 hides the card
    // and one at level 3 shows it. A booster level above 0 or a later level index makes the sled
    // irrelevant.
    return !(levelIndex == 0 && boosterLevel <= 0 && sledLevel < sledThreshold);
}

// Disabling first lets Enable be called repeatedly without doubling the listeners. The final
// TryShow covers a menu that is already open, for which no state change may follow.
void MenuBoosterController::Enable(int levelIndex) {
    _levelIndex = levelIndex;
    Disable();
    _enabled = true;
    _activeBooster = _manager.Booster();
    if (_activeBooster)
        _upgradedId = _activeBooster->OnUpgraded.Add([this](std::int32_t, std::int32_t, std::int32_t) {
            if (_panel) _panel->SetActive(false, true);
        });
    if (_card)
        _refusedId = _card->OnNotUpgraded().Add([this](CurrencyType type) {
            // Only a refused hard currency purchase leads to the store. The UI manager is read
            // when the refusal happens, so it may be set after Enable.
            if (type == CurrencyType::Hard && _uiManager) _uiManager->OpenIAPStore(0.5f, "button_click");
        });
    _stateChanged = EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
        if (e.state == GameState::Menu) TryShow();
    });
    TryShow();
}

// The guard makes repeated calls harmless, which matters because Enable, the destructor and the
// builder's OnDestroy all come here.
void MenuBoosterController::Disable() {
    if (!_enabled) return;
    _enabled = false;
    _upgradedId.Release();
    _refusedId.Release();
    _stateChanged.Release();
    _activeBooster = nullptr;
}

void MenuBoosterController::TryShow() {
    if (!_panel) return;
    UpgradePrefsInt* booster = _activeBooster ? _activeBooster : _manager.Booster();
    UpgradePrefsInt* sled = _manager.Sled();
    // Without an attempt tracker this counts as a first launch, and the panel stays hidden.
    const bool firstLaunch = !_attemptTracker || _attemptTracker->TotalAttempts() <= 0;
    if (!ShouldShowCard(_levelIndex, sled ? sled->Value() : 0, booster ? booster->Value() : 0, firstLaunch,
                        booster && booster->IsMaxLevel(), boosterSledUpgradeThreshold)) {
        _panel->SetActive(false, true);
        return;
    }
    _panel->SetActive(true, boosterDelay, false);
}

namespace {

// The card pictures of each upgrade's looks: wood, red, blue and gold, as its looks go.
std::vector<UpgradeCardIcons::Icon> CardIcons(UpgradeType type) {
    // The star remains for a type that matches none of the cases.
    const char* sprite = "star";
    switch (type) {
    case UpgradeType::Slingshot: sprite = "arrow_up"; break;
    case UpgradeType::Sled: sprite = "rider"; break;
    case UpgradeType::Income: sprite = "coin"; break;
    case UpgradeType::Booster: sprite = "rocket"; break;
    }
    const Engine::Color tints[] = {
        {0.72f, 0.52f, 0.32f, 1}, {0.92f, 0.3f, 0.26f, 1}, {0.3f, 0.52f, 0.95f, 1}, {1.0f, 0.8f, 0.2f, 1}};
    std::vector<UpgradeCardIcons::Icon> icons;
    // Pictures in their own colours keep them and brighten a little with each look.
    const bool coloured = type == UpgradeType::Income || type == UpgradeType::Booster || type == UpgradeType::Sled;
    for (int i = 0; i < 4; ++i) {
        // Gives 0.7, 0.8, 0.9 and 1.0, so the last look shows the sprite at full brightness. The
        // slingshot uses the tints above instead.
        const float k = 0.7f + 0.1f * static_cast<float>(i);
        icons.push_back({sprite, coloured ? Engine::Color(k, k, k, 1) : tints[i]});
    }
    return icons;
}

// The look of one card: a white panel, the upgrade's name, its level in a gold circle, the
// cycle points and the three purchase buttons in the same place.
UpgradeCard& BuildCard(ScreenKit& kit, Engine::GameObject& parent, UpgradesManager& manager, UpgradeType type,
                       const std::string& title, Engine::Vector2 size, bool withPicture) {
    auto& panel = kit.Panel(parent, std::string("Card") + title, size);
    auto& card = panel.AddComponent<UpgradeCard>();
    UpgradeCard::Parts parts;
    parts.cardButton = &panel.AddComponent<TweenButton>();
    auto& name = kit.Label(panel, "Name", title, 28, Palette::Ink, true, false);
    name.SetAlignment(Engine::TextAnchor::MiddleLeft);
    ScreenKit::Place(name.GetGameObject(), {0, 1}, {14, -14}, {size.x - 80, 38}, {0, 1});
    auto& circle = kit.Icon(panel, "LevelCircle", "circle", {54, 54}, Palette::Gold);
    ScreenKit::Place(circle.GetGameObject(), {1, 1}, {-8, -6}, {54, 54}, {1, 1});
    parts.levelCircle = &circle.GetGameObject();
    auto& level = kit.Label(circle.GetGameObject(), "Level", "1", 30, Palette::Ink, true, false);
    level.SetAlignment(Engine::TextAnchor::MiddleCenter);
    level.GetRectTransform()->Stretch({4, 4, 4, 4});
    parts.levelLabel = &level;
    // The upgrade's picture, one per look of it, between the name and the points.
    if (withPicture) {
        auto& picture = kit.Icon(panel, "Picture", "white", {44, 44});
        ScreenKit::Place(picture.GetGameObject(), {0.5f, 1}, {0, -78}, {44, 44}, {0.5f, 0.5f});
        auto& icons = panel.AddComponent<UpgradeCardIcons>();
        icons.upgradeType = type;
        icons.icons = CardIcons(type);
        icons.image = &picture;
        icons.upgradeBeginSound = Runtime::Features::Collectables::CollectableSounds::Get("upgrade_begin");
        icons.upgradeSound = Runtime::Features::Collectables::CollectableSounds::Get("upgrade_done");
        // Called after the fields are filled, because a card already shown begins following its
        // upgrade here.
        icons.Setup(manager, kit.Sprites());
    }
    const float pointSize = 22, gap = 8;
    const float row = 5 * pointSize + 4 * gap;
    // The card takes its cycle length from the number of points added here, both for lighting them
    // and for the pitch. The row is 5 * 22 + 4 * 8 = 142 wide, which puts the centres at -60, -30,
    // 0, 30 and 60. With a picture the row sits lower to clear it.
    for (int i = 0; i < 5; ++i) {
        auto& back = kit.Icon(panel, fmt::format("PointSlot{}", i), "circle", {pointSize, pointSize}, Palette::PaperShade);
        ScreenKit::Place(back.GetGameObject(), {0.5f, 1},
                         {-row / 2 + pointSize / 2 + i * (pointSize + gap), withPicture ? -114.0f : -70.0f},
                         {pointSize, pointSize}, {0.5f, 0.5f});
        auto& point = kit.Icon(back.GetGameObject(), "Point", "circle", {pointSize, pointSize}, Palette::Orange);
        point.GetRectTransform()->Stretch();
        parts.upgradePoints.push_back(&point.GetGameObject());
    }
    const Engine::Vector2 buttonSize{size.x - 28, 78};
    auto& soft = kit.Button(panel, "BuySoft", "", Palette::Green, Palette::GreenShade, buttonSize);
    ScreenKit::Place(soft.GetGameObject(), {0.5f, 0}, {0, 14}, buttonSize, {0.5f, 0});
    // The button's face is its last part; the caption rides on it.
    auto& face = soft.GetGameObject().Children().back();
    auto& coin = kit.Icon(*face, "Icon", "coin", {44, 44});
    ScreenKit::Place(coin.GetGameObject(), {0, 0.5f}, {16, 2}, {44, 44}, {0, 0.5f});
    auto& price = kit.Label(*face, "Price", "0", 40);
    price.SetAlignment(Engine::TextAnchor::MiddleCenter);
    price.GetRectTransform()->Stretch({64, 8, 10, 8});
    parts.purchaseButton = &soft;
    parts.priceText = &price;
    parts.softCurrencyIcon = &coin;
    auto& hard = kit.Button(panel, "BuyHard", "", Palette::Blue, Palette::BlueShade, buttonSize);
    ScreenKit::Place(hard.GetGameObject(), {0.5f, 0}, {0, 14}, buttonSize, {0.5f, 0});
    auto& hardFace = *hard.GetGameObject().Children().back();
    auto& hardText = kit.Label(hardFace, "Price", "", 26);
    hardText.SetAlignment(Engine::TextAnchor::MiddleCenter);
    // Rich text is needed for the sprite tag in the price. The gem is the only entry of the sprite
    // set, so it is the one at index 0.
    hardText.SetRichText(true);
    hardText.SetWrap(true);
    hardText.GetRectTransform()->Stretch({6, 4, 6, 4});
    if (kit.Sprites())
        if (const auto* gem = kit.Sprites()->Find("gem")) hardText.SetSpriteSet({gem});
    parts.purchaseButtonHard = &hard;
    parts.hardPriceText = &hardText;
    hard.GetGameObject().SetActive(false);
    // A rewarded video buys the level when the upgrade offers one.
    auto& ads = kit.Rect(panel, "BuyAds");
    ScreenKit::Place(ads, {0.5f, 0}, {0, 14}, buttonSize, {0.5f, 0});
    auto& adsShadow = kit.Builder().CreateImage(ads, "Shadow", "button", Palette::OrangeShade);
    adsShadow.GetRectTransform()->Stretch();
    auto& adsFace = kit.Builder().CreateImage(ads, "Face", "button", Palette::Orange);
    adsFace.GetRectTransform()->Stretch({0, 0, 0, 12});
    // The face lets the pointer through to the shadow behind it, which is the button's target
    // graphic.
    adsFace.SetRaycastTarget(false);
    auto& video = kit.Icon(adsFace.GetGameObject(), "Icon", "arrow_right", {44, 44});
    ScreenKit::Place(video.GetGameObject(), {0, 0.5f}, {16, 2}, {44, 44}, {0, 0.5f});
    auto& free = kit.Label(adsFace.GetGameObject(), "Label", "FREE", 36);
    free.SetAlignment(Engine::TextAnchor::MiddleCenter);
    free.GetRectTransform()->Stretch({64, 8, 10, 8});
    auto& adsButton = ads.AddComponent<HapticButton>();
    adsButton.SetTargetGraphic(&adsShadow);
    adsButton._useErrorPunch = true;
    parts.purchaseButtonAds = &adsButton;
    ads.SetActive(false);
    // The burst over the card when a level is bought.
    auto& burst = kit.Rect(panel, "UpgradeBurst");
    ScreenKit::Place(burst, {0.5f, 0.5f}, {0, 0}, {40, 40});
    auto& particles = burst.AddComponent<Engine::UiParticleSystem>();
    particles.settings.burstCount = 18;
    particles.settings.duration = 0.1f;
    particles.settings.speed = {220, 420};
    particles.settings.size = {14, 26};
    particles.settings.colors = {Palette::Gold, Palette::Orange, Palette::Paper};
    if (kit.Sprites()) particles.SetSprite(kit.Sprites()->Find("star"));
    parts.upgradeEffect = &particles;
    parts.upgradeSound = Runtime::Features::Collectables::CollectableSounds::Get("shop_purchase");
    parts.errorSound = Runtime::Features::Collectables::CollectableSounds::Get("click");
    // UpgradeCard::Punch looks for this component on the card's object and has no effect without
    // it.
    panel.AddComponent<PunchRotation>();
    panel.AddComponent<CardReset>()._targetPref = manager.GetUpgradeByType(type);
    // Setup takes its own copy of the parts and may initialise the card at once, so the list has
    // to be complete by now.
    card.Setup(manager, type, parts, kit.Sprites());
    return card;
}

// Waits as a component until Start, when the menu can be looked up, and then builds the cards into
// it. It also owns what they use afterwards: the font, the sprite atlas and the booster
// controller.
class MenuUpgradeCardsBuilder final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "MenuUpgradeCardsBuilder"; }
    UpgradesManager* upgrades = nullptr;
    std::filesystem::path content;

    void Inject(Engine::Container& container) override {
        _windows = &container.Resolve<WindowManager>();
        _ui = &container.Resolve<UIManager>();
        _attempts = &container.Resolve<IAttemptTracker>();
    }
    void Start() override {
        MenuMainUI* menu = _windows ? _windows->Get<MenuMainUI>() : nullptr;
        if (!menu || !upgrades) return;
        _font = Engine::SharedDefaultFont(GetRuntime(), content);
        // The cards keep a plain pointer to this atlas for later icon changes, so it lives in a
        // member and not in a local like the kit.
        _sprites = Engine::ProceduralSprites::Build();
        ScreenKit kit(_font, _sprites.get());
        Engine::GameObject& m = menu->GetGameObject();

        // Above the play button, clear of the store and skins buttons on the left.
        auto& area = kit.Stretch(m, "UpgradesArea");
        auto& holder = kit.Rect(area, "Upgrades");
        const Engine::Vector2 cardSize{190, 244};
        const float gap = 12;
        // Sized for four cards: 4 * 190 + 3 * 12 = 796. They start at 0, 202, 404 and 606, and the
        // last ends at 796, so a fifth upgrade type would need a wider holder.
        ScreenKit::Place(holder, {0.5f, 0}, {0, 186}, {4 * cardSize.x + 3 * gap, cardSize.y}, {0.5f, 0});
        int i = 0;
        for (UpgradeType type : UpgradesManager::Types) {
            UpgradePrefsInt* upgrade = upgrades->GetUpgradeByType(type);
            const std::string title = upgrade ? upgrade->DisplayName() : "-";
            auto& card = BuildCard(kit, holder, *upgrades, type, title, cardSize, true);
            ScreenKit::Place(card.GetGameObject(), {0, 0.5f}, {i * (cardSize.x + gap), 0}, cardSize, {0, 0.5f});
            if (type == UpgradeType::Income) {
                auto& multiplier = kit.Label(card.GetGameObject(), "Multiplier", "x1", 26, Palette::GreenShade, true, false);
                ScreenKit::Place(multiplier.GetGameObject(), {0.5f, 1}, {0, -134}, {160, 24});
                auto& income = card.GetGameObject().AddComponent<IncomeLabelUpdater>();
                income._incomeLabel = &multiplier;
                income.Setup(*upgrades);
            }
            ++i;
        }

        // The booster card slides in from the left edge.
        auto& panel = kit.Rect(area, "BoosterPanel");
        // Low in the left column, under the store and skins buttons: it covers none of them.
        ScreenKit::Place(panel, {0, 0}, {-260, 16}, {210, 230}, {0, 0});
        auto& slide = panel.AddComponent<TweenTranslate>();
        // The panel is 210 wide, so at -260 its right edge lies at -50, fully outside the area.
        // This start must match the position given to Place above.
        slide._startPosition = {-260, 16};
        slide._targetPosition = {24, 16};
        // The slide-in card stays compact; the row's own booster card shows the rockets' picture.
        auto& boosterCard = BuildCard(kit, panel, *upgrades, UpgradeType::Booster, "ROCKET", {190, 200}, false);
        ScreenKit::Place(boosterCard.GetGameObject(), {0, 0}, {0, 0}, {190, 200}, {0, 0});
        auto& badge = kit.Label(panel, "New", "BOOST!", 30, Palette::Gold);
        ScreenKit::Place(badge.GetGameObject(), {0.5f, 1}, {0, 4}, {190, 36}, {0.5f, 0});

        _controller = std::make_unique<MenuBoosterController>(*upgrades, holder, &slide, &boosterCard);
        _controller->SetUIManager(_ui);
        _controller->SetAttemptTracker(_attempts);
        // The menu receives a plain pointer while the builder keeps ownership. The UI manager and
        // the attempt tracker are set beforehand, so the controller is complete when the menu
        // first enables it.
        menu->SetBoosterController(_controller.get());
    }
    void OnDestroy() override {
        if (_controller) _controller->Disable();
    }

private:
    WindowManager* _windows = nullptr;
    UIManager* _ui = nullptr;
    const IAttemptTracker* _attempts = nullptr;
    std::shared_ptr<Engine::Font> _font;
    std::unique_ptr<Engine::SpriteAtlas> _sprites;
    std::unique_ptr<MenuBoosterController> _controller;
};

} // namespace

// Both fields must be filled before Start runs, since it builds nothing without the upgrades. The
// manager is kept by address and has to outlive the cards.
void AddUpgradeCards(GameSceneBuilder& builder, UpgradesManager& upgrades, std::filesystem::path content) {
    auto& cards = builder.CreateRoot("UpgradeCards").AddComponent<MenuUpgradeCardsBuilder>();
    cards.upgrades = &upgrades;
    cards.content = std::move(content);
}

} // namespace Frostmere::UI
