/*
 * Runs the shop screen and builds its widgets, together with the advert card, the store popups and
 * the menu's deal button. The builder fills the screen with product rows and video tiles and
 * leaves it two callbacks, one for layout and one for the review shop, which run at opening. A
 * state change shows the window, an activation brings the reason, and the next Update runs the
 * opening steps. After that Update drives timers, scrolling and decorations, while Refresh
 * rewrites the buttons from products, limits and video state. Purchases and video rewards go
 * through services and come back as callbacks that refresh the screen.
 */
#include "game/store/StoreScreen.h"

#include "engine/ui/RectMask.h"
#include "engine/ui/SafeArea.h"
#include "game/ui/WidgetAnimations.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/config/DatabaseController.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/store/Adverts.h"
#include "game/store/HillHelper.h"
#include "game/store/ReviewShop.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/ShopBlocks.h"
#include "game/store/LeacherOffer.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/store/StoreService.h"
#include "game/store/UniversalPurchaseButton.h"
#include "game/ui/GameScreens.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTweens.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

namespace Frostmere::Store {

using namespace Frostmere::UI;

namespace {
// Rows sit in two columns centred 280 left and right of the middle. With a width of 520 they cover
// -540 to -20 and 20 to 540, which leaves a gap of 40 and a total of 1080, the width of a wide
// frame.
constexpr Engine::Vector2 RowSize{520, 100};
// A scheduled offer's frame spans both columns.
constexpr Engine::Vector2 WideSize{1080, 210};
// The segment offer's block heads the specials, before every other offer's.
constexpr int LeachersRank = -100;
// Gives the position in the section list that BuildStoreScreen makes. Whatever is not a booster
// lands in the specials, and the static_assert there keeps the two leading positions in step with
// this.
std::size_t SectionIndex(ShopSection section) { return section == ShopSection::Boosters ? 1 : 0; }
void OnClick(TweenButton& button, std::function<void()> action) { button._onClick.AddPersistentListener(std::move(action)); }
// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold outside ASCII. Lower does the same.
std::string Upper(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}
std::string Lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}
} // namespace

void AdvertOverlayUI::Bind(Engine::GameObject* card, Engine::Text* title, Engine::Text* countdown, Engine::GameObject* skip,
                           Engine::GameObject* close) {
    _card = card;
    _title = title;
    _countdown = countdown;
    _skip = skip;
    _close = close;
    if (_card) _card->SetActive(false);
}

// Starts the countdown and shows the card with the skip button. The callback is stored first
// because Update does nothing without one. Calling Update at once puts the right number on the
// card before the next frame, and a length of zero goes straight to the close button.
void AdvertOverlayUI::Play(Engine::AdvertKind kind, const std::string& location, float seconds, std::function<void(bool)> onEnd) {
    _onEnd = std::move(onEnd);
    _left = seconds;
    if (_title) _title->SetText(kind == Engine::AdvertKind::Rewarded ? "REWARDED VIDEO" : "ADVERT");
    Engine::Log::Info("[Adverts] Playing {} ({})", location, kind == Engine::AdvertKind::Rewarded ? "rewarded" : "interstitial");
    if (_card) _card->SetActive(true);
    if (_skip) _skip->SetActive(true);
    if (_close) _close->SetActive(false);
    Update();
}

// A stored callback is what marks an advert as running. Time is unscaled, so a slowed or paused
// game does not hold the advert up. The label rounds up, so 4.2 seconds left reads 5, and it does
// not reach zero before the time is really gone. At that moment the skip button gives way to the
// close button.
void AdvertOverlayUI::Update() {
    if (!_onEnd) return;
    if (_left > 0) _left = std::max(0.0f, _left - GetTime().UnscaledDeltaTime());
    if (_countdown)
        _countdown->SetText(_left > 0 ? fmt::format("{}", static_cast<int>(std::ceil(_left))) : "Thanks for watching");
    if (_left <= 0) {
        if (_skip) _skip->SetActive(false);
        if (_close) _close->SetActive(true);
    }
}

// Ends the advert for both buttons and for Escape. Whether it counts as watched depends on the
// time left and not on which button was pressed.
void AdvertOverlayUI::Finish() {
    if (!_onEnd) return;
    auto onEnd = std::move(_onEnd);
    // A moved-from function may still hold something, so it is cleared explicitly. This happens
    // before the callback runs, so a second Finish does nothing and a callback that starts another
    // advert keeps its new state.
    _onEnd = nullptr;
    if (_card) _card->SetActive(false);
    Engine::Log::Info("[Adverts] Closed ({})", _left <= 0 ? "watched" : "skipped");
    onEnd(_left <= 0);
}

// Rounds up to whole seconds and leaves the hours out when there are none: 59.5 gives 01:00 and
// 3661.2 gives 01:01:02. Negative time gives 00:00, and hours run on past 24 without turning into
// days.
std::string IAPStoreUI::FormatCountdown(float seconds) {
    const int total = std::max(0, static_cast<int>(std::ceil(seconds)));
    const int h = total / 3600, m = (total / 60) % 60, s = total % 60;
    return h > 0 ? fmt::format("{:02}:{:02}:{:02}", h, m, s) : fmt::format("{:02}:{:02}", m, s);
}

// Works out the normalized scroll position, 1 at the top and 0 at the bottom, that brings the
// target into view. No value means there is nothing to do, either because the content fits the
// view or because enough of the target is showing. The target's y is negative below the top of the
// content, so it is negated to get a distance downwards.
std::optional<float> IAPStoreUI::GemsScrollGoal(float contentHeight, float viewHeight, float targetY, float targetHeight,
                                                float position) {
    if (contentHeight <= viewHeight) return std::nullopt;
    const float s = contentHeight - viewHeight;
    // The visible band, measured down from the top of the content. With content 1600, view 600 and
    // position 1 the scrollable length is 1000 and the band is 0 to 600. A target at y -1200 with
    // height 56 covers 1200 to 1256, so the overlap is -600 and it counts as out of view.
    const float bandStart = s * (1 - position), bandEnd = bandStart + viewHeight;
    const float overlap = std::min(bandEnd, targetHeight - targetY) - std::max(bandStart, -targetY);
    if (overlap > 0 && overlap > VisibleEnough * targetHeight) return std::nullopt;
    // Puts the target's top edge at the middle of the view, held within the scrollable length. In
    // the same example that is 1200 - 300 = 900 of 1000, so the goal is 0.1.
    return 1 - std::clamp(-targetY - viewHeight / 2, 0.0f, s) / s;
}

// Hides the window and the dialog once they are known. The overlay is not hidden here, because its
// own Bind has already hidden its card.
void IAPStoreUI::SetParts(Engine::GameObject* window, Engine::GameObject* confirm, Engine::Text* confirmText,
                          AdvertOverlayUI* overlay) {
    _window = window;
    _confirm = confirm;
    _confirmText = confirmText;
    _overlay = overlay;
    if (_window) _window->SetActive(false);
    if (_confirm) _confirm->SetActive(false);
}

// Connects the screen to its services. The parts and the video tiles must be in place by now: the
// overlay is handed to the advert service here, and the limits of the tiles present at this point
// are the ones whose changes refresh the screen.
void IAPStoreUI::Inject(Engine::Container& c) {
    _store = &c.Resolve<StoreService>();
    _videos = &c.Resolve<RewardedVideosManager>();
    _ui = &c.Resolve<UIManager>();
    _testStore = &c.Resolve<Engine::LocalTestStore>();
    _adverts = &c.Resolve<Engine::OverlayAdvertService>();
    _analytics = &c.Resolve<IStoreAnalytics>();
    _effects = &c.Resolve<IStoreGrantEffects>();
    for (auto* block : c.ResolveAll<IShopBlock>()) AddBlock(*block);
    _ui->SetStoreActivation([this](const std::string& source) { Activate(source); });
    _testStore->SetConfirm([this](const Engine::LocalTestStore::Product& product, std::function<void(bool)> answer) {
        // The answer is kept until a dialog button, Escape or the end of the screen settles it. A
        // product the catalogue does not know is shown by its id.
        auto* p = _store->Catalog().FindById(product.id);
        _pendingAnswer = std::move(answer);
        if (_confirmText)
            _confirmText->SetText(fmt::format("Test store: no payment is taken.\nGet {} for {}?", p ? p->TitleName() : product.id,
                                              product.price.text));
        if (_confirm) _confirm->SetActive(true);
    });
    if (_overlay) _adverts->SetOverlay(_overlay);
    // Escape: an advert ends as its skip or close button would, the test store's dialog says no,
    // and, once no popup is over it, the store closes.
    _connections.push_back(_ui->AddBackStep(UIManager::BackLayer::Overlay, [this] {
        // The advert is asked before the dialog because its card is drawn above it, so Escape acts
        // on what the player sees.
        if (_overlay && _overlay->IsPlaying()) {
            _overlay->Finish();
            return true;
        }
        if (!_confirm || !_confirm->ActiveInHierarchy()) return false;
        AnswerConfirm(false);
        return true;
    }));
    _connections.push_back(_ui->AddBackStep(UIManager::BackLayer::Screen, [this] {
        if (!_window || !_window->ActiveInHierarchy()) return false;
        Close();
        return true;
    }));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &IAPStoreUI::OnGameStateChanged));
    _connections.push_back(_videos->OnRVReadyChanged.Add([this](bool) { Refresh(); }));
    for (auto& tile : _tiles)
        if (tile.limit) _connections.push_back(tile.limit->OnUpdated.Add([this](int, bool) { Refresh(); }));
}

// The connections go first, so no event reaches the screen while it is being taken down. The
// services are checked for null because they are set in Inject, which may not have run.
void IAPStoreUI::OnDestroy() {
    _connections.clear();
    _delayedFlights.clear();
    if (_testStore) _testStore->SetConfirm({});
    if (_adverts && _overlay) _adverts->SetOverlay(nullptr);
    // Whoever waits on the dialog hears a cancel, not nothing.
    if (_pendingAnswer) std::exchange(_pendingAnswer, nullptr)(false);
}

// Shows the window in the store state and hides it in the others. A repeated event for a store
// that is already open changes nothing. Leaving resets the reason and the scrolling, so the next
// opening starts fresh.
void IAPStoreUI::OnGameStateChanged(const GameStateChangedEvent& e) {
    const bool open = e.state == GameState::IAPStore;
    const bool wasOpen = _window && _window->ActiveSelf();
    if (_window) _window->SetActive(open);
    if (open && !wasOpen) {
        // The activation with its source follows the state change: the opening steps wait for it.
        _needsOpen = true;
    } else if (!open) {
        // Update does nothing while the window is hidden, so waiting flights would hang until the
        // next opening. They are settled here instead.
        FlushDelayedFlights();
        _openReason = DefaultOpenReason;
        _pendingScrollToGems = false;
        _scrollRunning = false;
        _needsOpen = false;
    }
}

// Takes the reason for opening; an empty source falls back to the default. A reason other than
// "shop" also asks for a scroll to the gems. If the store is already open, just the scroll is
// started, without repeating the opening steps or their analytics.
void IAPStoreUI::Activate(const std::string& source) {
    _openReason = source.empty() ? DefaultOpenReason : source;
    _pendingScrollToGems = _openReason != "shop";
    // The state change may have shown the window a moment ago with its opening steps still due.
    // Such a window does not count as open yet, or the scroll would start ahead of the reset to
    // the top.
    const bool wasActive = _window && _window->ActiveSelf() && !_needsOpen;
    if (_window) _window->SetActive(true);
    if (wasActive) {
        if (_pendingScrollToGems && _gemsTarget) StartScrollToGems();
    } else {
        _needsOpen = true;
    }
}

// Runs once per opening, from Update. The list jumps to the top before any scroll to the gems
// begins, and review mode is settled before the rows are configured, because the configuration
// reads its result. Refresh comes last, so it writes into the rows that have just been set up.
void IAPStoreUI::OnOpened() {
    _needsOpen = false;
    if (_scroll) _scroll->SetNormalizedPosition(1, 1);
    _shineWait = 0.2f;
    _wiggleWait = 1.0f;
    if (_pendingScrollToGems && _gemsTarget) StartScrollToGems();
    if (_analytics) _analytics->ShopOpened(_openReason, "iaps_store", "IAPs Store");
    ApplyReviewMode();
    ApplyRowConfiguration();
    StoreOpened();
    Refresh();
}

// The flag is cleared first, so each early return leaves the normal shop in place. The review rows
// are built the first time they are needed and kept after that. A build that finds no products is
// not remembered, so the next opening tries again.
void IAPStoreUI::ApplyReviewMode() {
    _reviewShown = false;
    if (!ReviewMode::IsEnabled()) return;
    if (!_reviewBlock || !_buildReview) {
        Engine::Log::Error("[ReviewShopUI] The review block or its rows are not assigned");
        return;
    }
    if (!_reviewBuilt) {
        if (!_buildReview()) {
            Engine::Log::Error("[ReviewShopUI] No IAP products available - leaving the normal shop in place.");
            return;
        }
        _reviewBuilt = true;
    }
    _reviewShown = true;
}

// Decides what is visible in the list and lays it out again. It first switches the children of the
// review block's parent as a group, then applies the data set to the ordinary rows. The layout
// must come last, since it leaves no room for hidden rows.
void IAPStoreUI::ApplyRowConfiguration() {
    using Runtime::Database::DatabaseController;
    // In review mode the review block is the only one shown.
    if (auto* parent = _reviewBlock ? _reviewBlock->Parent() : nullptr)
        for (auto& child : parent->Children()) {
            // The offers' blocks keep what their offers said, outside review mode.
            if (!_reviewShown &&
                (std::any_of(_rows.begin(), _rows.end(), [&](const Row& r) { return r.offerBlock && r.object == child.get(); }) ||
                 std::any_of(_blocks.begin(), _blocks.end(), [&](IShopBlock* b) { return &b->Object() == child.get(); })))
                continue;
            // Outside review mode this turns section headers on as well, even for empty sections.
            // The layout that follows hides those again.
            child->SetActive(_reviewShown ? child.get() == _reviewBlock : child.get() != _reviewBlock);
        }
    if (_reviewShown) {
        if (_layout) _layout();
        return;
    }
    for (auto& row : _rows) {
        if (row.review) continue;
        // Offer rows are left alone here as in the loop above, because their visibility belongs to
        // the offer and not to the data set.
        if (row.offerBlock) continue;
        const auto& name = row.product->AssetName();
        if (row.object) row.object->SetActive(DatabaseController::GetInt("IAPs", name, "show") != 0);
        if (row.popular) row.popular->SetActive(DatabaseController::GetBool("IAPs", name, "isPopular"));
        if (row.best) row.best->SetActive(DatabaseController::GetBool("IAPs", name, "isBest"));
        if (row.face) {
            const bool orange = DatabaseController::GetBool("IAPs", name, "orangeHighlight");
            const bool green = DatabaseController::GetBool("IAPs", name, "greenHighlight");
            // Without a highlight the face is hidden. If the data asks for both colours, orange
            // wins.
            row.face->GetGameObject().SetActive(orange || green);
            row.face->SetColor(orange ? Engine::Color(1.0f, 0.90f, 0.70f, 1) : Engine::Color(0.80f, 0.96f, 0.82f, 1));
        }
    }
    if (_layout) _layout();
}

// Clears the request, so it leads to one scroll. The goal is not worked out here but in
// StepScroll, after a frame's wait, when the gems header has its place.
void IAPStoreUI::StartScrollToGems() {
    _pendingScrollToGems = false;
    _scrollRunning = true;
    _scrollWaitFrame = true;
    _scrollElapsed = 0;
}

// Moves the list towards the gems for ScrollSeconds. A drag by the player ends the scroll at once,
// so the two never pull against each other.
void IAPStoreUI::StepScroll(float dt) {
    if (!_scrollRunning || !_scroll || !_content || !_gemsTarget) return;
    if (_scroll->IsDragging()) {
        _scrollRunning = false;
        return;
    }
    if (_scrollWaitFrame) {
        // A frame for the layout, then the goal.
        _scrollWaitFrame = false;
        const float hc = _content->Size().y, hv = _viewport ? _viewport->Size().y : 0;
        const auto goal = GemsScrollGoal(hc, hv, _gemsTarget->AnchoredPosition().y, _gemsTarget->Size().y,
                                         _scroll->NormalizedPosition().y);
        if (!goal) {
            _scrollRunning = false;
            return;
        }
        _scrollGoal = *goal;
        // The start is read together with the goal and not when the scroll was asked for, so the
        // movement begins from where the list really is.
        _scrollStart = _scroll->NormalizedPosition().y;
        return;
    }
    _scrollElapsed += dt;
    // The last step sets the goal itself, so neither rounding nor a long frame can leave the list
    // short of it or past it.
    if (_scrollElapsed >= ScrollSeconds) {
        _scroll->SetNormalizedPosition(1, _scrollGoal);
        _scrollRunning = false;
        return;
    }
    const float t = std::clamp(_scrollElapsed / ScrollSeconds, 0.0f, 1.0f);
    // A cubic ease-out, fast at first and slow at the end. Halfway through the time it has covered
    // 1 - 0.5 * 0.5 * 0.5 = 0.875 of the way, so a scroll from 1 to 0.1 is already at 0.2125.
    const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
    _scroll->SetNormalizedPosition(1, _scrollStart + eased * (_scrollGoal - _scrollStart));
}

// Decorates the row's buy button and stores a copy of the row. Later changes to the caller's row
// do not reach the screen, so its fields must be filled in before this call. Adding a row can also
// move the stored ones, which makes older pointers into the list invalid.
void IAPStoreUI::AddRow(Row row) {
    if (auto* buy = row.buy; buy && !buy->GetGameObject().GetComponent<UI::ShineTween>()) {
        Engine::GameObject& button = buy->GetGameObject();
        // The last child is taken as the button's face and carries the shine. A button without
        // children carries it itself.
        Engine::GameObject& face = button.Children().empty() ? button : *button.Children().back();
        auto& area = face.CreateChild("ShineArea");
        area.AddComponent<Engine::RectTransform>().Stretch();
        // The mask cuts the passing bar off at the edges of the face.
        area.AddComponent<Engine::RectMask>();
        auto& bar = area.CreateChild("Shine");
        auto& barRect = bar.AddComponent<Engine::RectTransform>();
        barRect.SetAnchors({0.5f, 0}, {0.5f, 1});
        barRect.SetSizeDelta({34, 20});
        bar.AddComponent<Engine::Image>().SetColor({1, 1, 1, 0.45f});
        // The bar lies over the button, so it must not take the taps meant for it.
        bar.GetComponent<Engine::Image>()->SetRaycastTarget(false);
        Tweens::SetAngleZ(bar, -20);
        auto& shine = area.AddComponent<UI::ShineTween>();
        // Neither effect plays by itself. StepDecorations chooses the moment, so the buttons do
        // not all move together when the window appears.
        shine._playOnEnable = false;
        shine._duration = 0.6f;
        shine._shineRect = &barRect;
        // Parked far to the left, where the mask hides it until the shine plays.
        barRect.SetAnchoredPosition({-1000, 0});
        auto& wiggle = button.AddComponent<UI::WiggleTween>();
        wiggle._playOnEnable = false;
        wiggle._duration = 0.5f;
        wiggle._amplitudeMultiplier = 0.35f;
    }
    _rows.push_back(row);
}

// Runs two separate timers, one for shines and one for wiggles. The effects are collected again
// whenever a timer runs out, so rows added or changed since the last time are taken into account.
// When there are none, it looks again after a second.
void IAPStoreUI::StepDecorations(float dt) {
    if (!_window) return;
    auto& random = GetRuntime().GetRandom();
    // Each loop plays one of the shown effects, never the same twice running when there are more.
    auto pick = [&](auto& effects, int& last) -> int {
        const int count = static_cast<int>(effects.size());
        // With a single effect a repeat is let through, since drawing until the number differs
        // would never end.
        int i = random.Range(0, count);
        while (count >= 2 && i == last) i = random.Range(0, count);
        last = i;
        return i;
    };
    if ((_shineWait -= dt) <= 0) {
        std::vector<UI::ShineTween*> shines;
        _window->GetComponentsInChildren<UI::ShineTween>(shines);
        if (shines.empty()) {
            _shineWait = 1;
        } else {
            UI::ShineTween& shine = *shines[static_cast<std::size_t>(pick(shines, _lastShine))];
            shine.Play(0);
            // The wait grows with the length of the effect and counts from its start. A duration
            // of 0.6 gives a pause of 3.6 to 6 seconds.
            _shineWait = random.Range(6.0f, 10.0f) * shine.Duration();
        }
    }
    if ((_wiggleWait -= dt) <= 0) {
        std::vector<UI::WiggleTween*> wiggles;
        _window->GetComponentsInChildren<UI::WiggleTween>(wiggles);
        if (wiggles.empty()) {
            _wiggleWait = 1;
        } else {
            UI::WiggleTween& wiggle = *wiggles[static_cast<std::size_t>(pick(wiggles, _lastWiggle))];
            wiggle.Play();
            _wiggleWait = random.Range(6.0f, 10.0f) * wiggle.Duration();
        }
    }
}

// Counts the waiting reward flights down and starts those that are due. They are taken out of the
// list before any effect runs, so an effect that leads to a new flight cannot disturb the loop
// over the list.
void IAPStoreUI::StepDelayedFlights(float dt) {
    std::vector<DelayedFlight> due;
    for (auto it = _delayedFlights.begin(); it != _delayedFlights.end();) {
        if ((it->left -= dt) > 0) {
            ++it;
            continue;
        }
        due.push_back(*it);
        it = _delayedFlights.erase(it);
    }
    for (auto& flight : due) {
        Engine::GameObject* from = flight.from;
        // A tile hidden in the meantime just shows the new balance.
        if (from && from->ActiveInHierarchy() && _effects) _effects->EmitCurrencyReceive(*flight.currency, flight.count, *from);
        else flight.currency->Update();
    }
}

// Brings the currencies up to date without an animation. No reward is lost by this, because
// GrantVideoReward has already added the amounts. The list is emptied before the updates, so no
// flight is handled twice.
void IAPStoreUI::FlushDelayedFlights() {
    for (auto& flight : std::exchange(_delayedFlights, {})) flight.currency->Update();
}

// The opening steps run before the rest, since they set the waits and the scroll that the later
// steps count on. Unscaled time keeps the store moving while the game behind it stands still.
void IAPStoreUI::Update() {
    if (!_window || !_window->ActiveSelf()) return;
    if (_needsOpen) OnOpened();
    const float dt = GetTime().UnscaledDeltaTime();
    StepDelayedFlights(dt);
    StepScroll(dt);
    StepDecorations(dt);
    for (auto& tile : _tiles)
        if (tile.limit && tile.countdown && tile.limit->Value() <= 0)
            tile.countdown->SetText(FormatCountdown(tile.limit->TimerRemaining()));
    // A tile whose countdown has run out comes back.
    for (auto& tile : _tiles)
        if (tile.limit && tile.button && tile.limit->Value() > 0 && tile.countdown &&
            tile.countdown->GetGameObject().ActiveSelf()) {
            // A limit above zero with its countdown still showing means the tile is out of date.
            // One Refresh rewrites every tile, so the search can stop at the first.
            Refresh();
            break;
        }
}

// Asks for the previous state and leaves the window alone. Hiding it and settling the flights is
// the work of OnGameStateChanged.
void IAPStoreUI::Close() {
    if (_ui) _ui->GoToPreviousState();
}

// Rewrites the rows and tiles from the current state and keeps nothing of its own, so it can be
// called after any change. It does not touch which rows are shown or where they stand.
void IAPStoreUI::Refresh() {
    for (auto& row : _rows) {
        if (!row.buy || !row.product) continue;
        // A non-consumable is bought once and then reads PURCHASED. Other kinds keep their price,
        // because they can be bought again.
        const bool owned = row.product->Type() == ProductKind::NonConsumable && row.product->IsPurchased();
        row.buy->SetText(owned ? "PURCHASED" : (row.product->HasPrice() ? row.product->Price() : "..."));
        // While the store is busy the buy buttons are all locked, so a second purchase cannot be
        // started from a row during the first.
        row.buy->SetInteractable(row.product->CanBePurchased() && !(_store && _store->IsBusy()));
        if (auto* currency = row.product->AsCurrency()) {
            // A promotion shows its own amount over the regular one.
            const bool promo = currency->IsPromotionActive();
            if (row.title)
                row.title->SetText(fmt::format("{} {}", promo ? currency->PromotionCount() : currency->CurrencyCount(),
                                               currency->GetCurrency().Name()));
            if (row.previous) {
                row.previous->GetGameObject().SetActive(promo);
                row.previous->SetText(fmt::format("{}", currency->DefaultCurrencyCount()));
            }
        }
    }
    const bool ready = _videos && _videos->HasVideo();
    for (auto& tile : _tiles) {
        if (!tile.button) continue;
        if (tile.limit) {
            // A used-up limit is checked before the video state, so the tile stays locked even
            // when a video is ready. A limit of 3 then reads 0/3 with its countdown beside it, and
            // the offer is not reported to analytics.
            const bool exhausted = tile.limit->Value() <= 0;
            if (tile.countdown) tile.countdown->GetGameObject().SetActive(exhausted);
            if (exhausted) {
                tile.button->SetText(fmt::format("0/{}", tile.limit->MaxValue()));
                tile.button->SetInteractable(false);
                continue;
            }
        }
        if (ready && _analytics && tile.currency)
            _analytics->RewardedOffer(tile.location, "rvFree" + Upper(tile.currency->Name()), Lower(tile.currency->Name()));
        std::string text = ready ? "FREE" : "...";
        if (tile.limit && ready) text = fmt::format("FREE {}/{}", tile.limit->Value(), tile.limit->MaxValue());
        tile.button->SetText(text);
        tile.button->SetInteractable(ready);
    }
}

// A block can arrive twice, from the builder and from the container in Inject. Keeping it once
// stops the layout from placing it twice.
void IAPStoreUI::AddBlock(IShopBlock& block) {
    if (std::find(_blocks.begin(), _blocks.end(), &block) == _blocks.end()) _blocks.push_back(&block);
}

// Skips the review rows, since a product can have one of those besides its normal row. The pointer
// holds until another row is added; null means the product has no normal row.
IAPStoreUI::Row* IAPStoreUI::RowFor(const std::string& productId) {
    for (auto& row : _rows)
        if (!row.review && row.product && row.product->ID() == productId) return &row;
    return nullptr;
}

bool IAPStoreUI::IsOpen() const { return _window && _window->ActiveSelf(); }

// Lets a caller without a row buy a product. The temporary row may go as soon as Buy returns,
// because the request copies the target from it and the callbacks hold on to the screen alone.
void IAPStoreUI::BuyProduct(IAPProductData& product, Engine::GameObject* target, const std::string& gameLocation) {
    Row row;
    row.product = &product;
    row.object = target;
    Buy(row, gameLocation);
}

void IAPStoreUI::Buy(Row& row) { Buy(row, {}); }

// Sends the purchase to the store service. Without a location of its own it is reported under the
// reason the store was opened for. The screen refreshes on the result, whatever it is, and again
// when the reward screen closes.
void IAPStoreUI::Buy(Row& row, const std::string& gameLocation) {
    if (!_store || !row.product) return;
    PurchaseRequest request;
    request.target = row.object;
    request.shopID = "iaps_store";
    request.shopName = "IAPs Store";
    request.gameLocation = gameLocation.empty() ? _openReason : gameLocation;
    request.onRewardScreenClosed = [this](IAPProductData&) { Refresh(); };
    _store->Purchase(*row.product, std::move(request), [this](const Engine::PurchaseResult&) { Refresh(); });
}

// The dialog is hidden and the stored answer emptied before the answer is given. If the reply
// leads straight to another question, that one's dialog and answer stay intact.
void IAPStoreUI::AnswerConfirm(bool yes) {
    if (_confirm) _confirm->SetActive(false);
    if (_pendingAnswer) std::exchange(_pendingAnswer, nullptr)(yes);
}

// Starts a video for a tile, after checking again that a video is there and the limit is not used
// up, since either can change after the last Refresh. Nothing is granted here. The reward follows
// when the purchase button reports success.
void IAPStoreUI::WatchVideo(VideoTile& tile) {
    if (!_videos || !_videos->HasVideo() || !tile.currency || !tile.purchase) return;
    if (tile.limit && tile.limit->Value() <= 0) return;
    if (tile.purchase->CurrentType() != UniversalPurchaseButton::PurchaseType::Rv)
        tile.purchase->SetCurrencyType(UniversalPurchaseButton::PurchaseType::Rv);
    tile.purchase->Tap(nullptr);
}

// Pays out a watched video. The limit goes down by one and the currency up by the tile's count,
// each with its own transaction event. The balance changes at once, and the flight or the update
// afterwards is for display.
void IAPStoreUI::GrantVideoReward(VideoTile& tile) {
    Refresh();
    Currency* currency = tile.currency;
    RestorableCurrency* limit = tile.limit;
    const int count = tile.count;
    const std::string button = tile.button ? tile.button->GetGameObject().Name() : "NULL";
    const std::string& where = tile.location;
    Engine::GameObject* from = tile.object;
    // The limit unit and the reward belong together.
    LocalStorage::Transaction step;
    if (limit) {
        limit->SubValue(1, false);
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(
            limit, TransactionType::spend, 1, "rv_watched", button, fmt::format("1 {} for RV", limit->Name()), where, false));
    }
    currency->AddValue(count, true);
    EventBus<CurrencyTransactionEvent>::Raise(
        CurrencyTransactionEvent(currency, TransactionType::earn, count, "rv_watched", button,
                                 fmt::format("{} {} for RV", count, currency->Name()), where, false));
    // Committed before the effects and the tile's own callback run, so what they do is not part of
    // this storage step.
    step.Commit();
    // The paid amount flies from the tile, after the tile's delay when it has one; the bar
    // counts up as it lands.
    if (from && _effects && tile.rewardAnimationDelay > 0)
        _delayedFlights.push_back({currency, count, from, tile.rewardAnimationDelay});
    else if (from && _effects) _effects->EmitCurrencyReceive(*currency, count, *from);
    else currency->Update();
    if (tile.OnRewarded) (*tile.OnRewarded)();
    Refresh();
}

// Builds the whole screen under the given root and returns its component. The tiles are taken by
// value, because their widgets are filled in here before the store gets its copy. The buttons and
// callbacks keep references to the store, and the review shop one to the catalogue, so both must
// live as long as the screen can be used.
IAPStoreUI& BuildStoreScreen(Engine::GameObject& root, ScreenKit& kit, ProductCatalog& catalog,
                             std::vector<IAPStoreUI::VideoTile> tiles) {
    if (!root.GetComponent<Engine::RectTransform>()) root.AddComponent<Engine::RectTransform>();
    // The store draws at 300, its popups at 400 and the advert card at 1000, so each covers the
    // one before.
    root.AddComponent<Engine::Canvas>().SetSortOrder(300);
    auto& scaler = root.AddComponent<Engine::CanvasScaler>();
    scaler.SetReferenceResolution(DesignResolution);
    scaler.SetScreenMatchMode(Engine::CanvasScaler::ScreenMatchMode::Expand);
    auto& store = root.AddComponent<IAPStoreUI>();

    auto& window = kit.Stretch(root, "Window");
    // Inside a phone's notch and rounded corners nothing can be read or tapped.
    window.AddComponent<Engine::SafeArea>();
    window.AddComponent<Engine::Image>().SetColor(Engine::Color(0.10f, 0.16f, 0.28f, 0.96f));
    auto& title = kit.Label(window, "Title", "STORE", 60, Palette::Gold);
    ScreenKit::Place(title.GetGameObject(), {0, 1}, {40, -18}, {300, 84}, {0, 1});
    auto& close = kit.RoundButton(window, "Close", "close", Palette::Red, Palette::RedShade, 84, "X");
    ScreenKit::Place(close.GetGameObject(), {1, 1}, {-40, -18}, {84, 84}, {1, 1});
    OnClick(close, [&store] { store.Close(); });

    // A vertical list of sections: specials, free videos, coins and tickets, then gems.
    auto& viewport = kit.Stretch(window, "Scroll");
    // The title and the close button reach 18 + 84 = 102 down from the top, so the list begins
    // just below them at 112.
    Engine::RectTransform::Of(viewport)->Stretch({60, 60, 112, 16});
    viewport.AddComponent<Engine::RectMask>();
    viewport.AddComponent<Engine::Image>().SetColor(Engine::Color(1, 1, 1, 0.02f));
    auto& scroll = viewport.AddComponent<Engine::ScrollRect>();
    auto& contentObject = kit.Rect(viewport, "Content");
    auto* content = Engine::RectTransform::Of(contentObject);
    // Fixed to the top edge with the pivot at the top, so the content grows downwards and follows
    // the width of the view. The layout then has just a height to set.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    scroll.SetContent(content);
    scroll.SetViewport(Engine::RectTransform::Of(viewport));
    scroll.SetAxes(false, true);
    scroll.SetMovementType(Engine::ScrollRect::MovementType::Clamped);

    // Rows and tiles are kept as positions in the store's lists and not as pointers, since the
    // lists can move their elements while they grow.
    struct Section {
        Engine::RectTransform* header = nullptr;
        std::vector<std::size_t> rows, tiles;
    };
    auto section = [&](const char* name, const char* text) {
        auto& label = kit.Label(contentObject, std::string("Section_") + name, text, 40, Palette::Paper);
        return Section{Engine::RectTransform::Of(label.GetGameObject()), {}, {}};
    };
    // Shared with the layout callback, which still needs the sections after this function has
    // returned.
    auto sections = std::make_shared<std::vector<Section>>();
    sections->push_back(section("Specials", "SPECIAL OFFERS"));
    sections->push_back(section("Boosters", "BOOSTERS"));
    sections->push_back(section("Free", "FREE"));
    sections->push_back(section("Coins", "COINS & TICKETS"));
    sections->push_back(section("Gems", "GEMS"));
    // These must follow the order of the sections pushed above, as they are used as positions in
    // that list.
    enum { Specials, Boosters, Free, CoinsAndTickets, Gems };
    static_assert(Specials == 0 && Boosters == 1, "the offers' sections lead the list");

    for (auto* product : catalog.AllProducts()) {
        // Offers sell their products themselves, and a product without a row in the data set stays out.
        if (product->IsOfferBound() || !Runtime::Database::DatabaseController::TryGetDataSet("IAPs")) continue;
        auto* currency = product->AsCurrency();
        const bool rowInData = Runtime::Database::DatabaseController::GetString("IAPs", product->AssetName(), "show").has_value();
        if (!rowInData) continue;
        auto& row = kit.Panel(contentObject, "Row_" + product->AssetName(), RowSize);
        // The highlight tints the face; it lies under the texts.
        auto& highlight = kit.Builder().CreateImage(row, "Highlight", "panel", Palette::Paper);
        highlight.GetRectTransform()->Stretch();
        highlight.SetRaycastTarget(false);
        highlight.GetGameObject().SetActive(false);
        auto& name = kit.Label(row, "Title", product->TitleName(), 34, Palette::Ink, true, false);
        ScreenKit::Place(name.GetGameObject(), {0, 0.5f}, {24, 0}, {300, 56}, {0, 0.5f});
        auto& previous = kit.Label(row, "Previous", "", 24, Palette::RedShade, true, false);
        ScreenKit::Place(previous.GetGameObject(), {0, 0.5f}, {24, -30}, {300, 30}, {0, 0.5f});
        previous.GetGameObject().SetActive(false);
        auto& buy = kit.Button(row, "Buy", "...", Palette::Green, Palette::GreenShade, {180, 70}, 32);
        ScreenKit::Place(buy.GetGameObject(), {1, 0.5f}, {-16, 0}, {180, 70}, {1, 0.5f});
        auto& popular = kit.Label(row, "Popular", "POPULAR", 22, Palette::Orange);
        ScreenKit::Place(popular.GetGameObject(), {0, 1}, {24, -4}, {160, 26}, {0, 1});
        auto& best = kit.Label(row, "Best", "BEST VALUE", 22, Palette::Gold);
        ScreenKit::Place(best.GetGameObject(), {0, 1}, {24, -4}, {200, 26}, {0, 1});
        popular.GetGameObject().SetActive(false);
        best.GetGameObject().SetActive(false);
        // Filled by position, so the values must stay in the order of the fields in Row.
        IAPStoreUI::Row r{product, &row, &buy, &name, &previous, &popular.GetGameObject(), &best.GetGameObject(), &highlight};
        store.AddRow(r);
        int where = Specials;
        // Products that give no currency stay in the specials. Gems have their own section, and
        // any other currency goes to coins and tickets.
        if (currency) where = currency->GetCurrency().ID() == Currencies::GemsId ? Gems : CoinsAndTickets;
        (*sections)[static_cast<std::size_t>(where)].rows.push_back(store.Rows().size() - 1);
    }
    // The segment offer's block heads the specials, hidden until its offer shows it.
    if (auto* leacher = catalog.FindById(ShippedProductIds::LeacherOffer)) {
        auto& row = kit.Panel(contentObject, "Leachers", RowSize);
        auto& name = kit.Label(row, "Title", leacher->TitleName(), 34, Palette::Ink, true, false);
        ScreenKit::Place(name.GetGameObject(), {0, 0.5f}, {24, 0}, {300, 56}, {0, 0.5f});
        auto& deal = kit.Label(row, "Deal", "ONE-TIME DEAL", 22, Palette::Red);
        ScreenKit::Place(deal.GetGameObject(), {0, 1}, {24, -4}, {220, 26}, {0, 1});
        auto& buy = kit.Button(row, "Buy", "...", Palette::Green, Palette::GreenShade, {180, 70}, 32);
        ScreenKit::Place(buy.GetGameObject(), {1, 0.5f}, {-16, 0}, {180, 70}, {1, 0.5f});
        IAPStoreUI::Row r;
        r.product = leacher;
        r.object = &row;
        r.buy = &buy;
        r.title = &name;
        // Marks the row as one that the data set does not show or hide. It is not entered in a
        // section's rows either; its block entry below brings it into the layout, so it is placed
        // once.
        r.offerBlock = true;
        store.AddRow(r);
        store.SetLeachersBlock(&row);
        auto& entry = row.AddComponent<ShopBlockEntry>();
        // The rank is below zero, which puts the block ahead of the ordinary rows in its section.
        entry.place = {ShopSection::Specials, LeachersRank};
        store.AddBlock(entry);
        row.SetActive(false);
    }
    // The other offers' blocks come from their features (see ShopBlocks.h).
    for (std::size_t i = 0; i < store.Rows().size(); ++i)
        if (store.Rows()[i].buy) OnClick(*store.Rows()[i].buy, [&store, i] { store.Buy(store.Rows()[i]); });

    for (auto& tile : tiles) {
        auto& panel = kit.Panel(contentObject, "Video_" + tile.currency->Name(), RowSize);
        auto& label = kit.Label(panel, "Amount", fmt::format("x{} {}", tile.count, tile.currency->Name()), 34, Palette::Ink, true,
                                false);
        ScreenKit::Place(label.GetGameObject(), {0, 0.5f}, {24, 0}, {260, 56}, {0, 0.5f});
        auto& watch = kit.Button(panel, "Watch", "...", Palette::Orange, Palette::OrangeShade, {180, 70}, 28);
        ScreenKit::Place(watch.GetGameObject(), {1, 0.5f}, {-16, 0}, {180, 70}, {1, 0.5f});
        tile.object = &panel;
        tile.button = &watch;
        auto& purchase = watch.GetGameObject().AddComponent<UniversalPurchaseButton>();
        UniversalPurchaseButton::PriceInfo price;
        price.purchaseType = UniversalPurchaseButton::PurchaseType::Rv;
        // A currency named Gems at the location store gives RV_GEMS_STORE.
        price.rvLocation = "RV_" + Upper(tile.currency->Name()) + "_" + Upper(tile.location);
        purchase.priceInfos.push_back(price);
        purchase.buttonName = watch.GetGameObject().Name();
        tile.purchase = &purchase;
        if (tile.limit) {
            auto& countdown = kit.Label(panel, "Countdown", "", 26, Palette::RedShade, true, false);
            // The watch button is 180 wide and ends 16 from the right edge, so it begins at 196.
            // The countdown ends at 206, which leaves 10 between them.
            ScreenKit::Place(countdown.GetGameObject(), {1, 0.5f}, {-206, 0}, {130, 40}, {1, 0.5f});
            countdown.GetGameObject().SetActive(false);
            tile.countdown = &countdown;
        }
        // The tile is stored as a copy, so its widgets and purchase button have to be set before
        // this line.
        store.AddVideoTile(tile);
        (*sections)[Free].tiles.push_back(store.Tiles().size() - 1);
    }
    // Handlers are attached once the list is complete, and they hold a position instead of a
    // reference, so they look the tile up at the moment of the tap.
    for (std::size_t i = 0; i < store.Tiles().size(); ++i) {
        OnClick(*store.Tiles()[i].button, [&store, i] { store.WatchVideo(store.Tiles()[i]); });
        auto& purchase = *store.Tiles()[i].purchase;
        // A tap only starts the video, and the reward hangs on the success event. A failed one
        // just refreshes the tiles.
        purchase.OnPurchaseSucceed.AddPersistentListener(
            [&store, i](UniversalPurchaseButton::PurchaseType) { store.GrantVideoReward(store.Tiles()[i]); });
        purchase.OnPurchaseFailed.AddPersistentListener([&store](UniversalPurchaseButton::PurchaseType) { store.Refresh(); });
    }

    // Two columns per section, shown rows only; the content grows to hold them.
    auto& review = kit.Rect(contentObject, "ReviewShop");
    auto* reviewRect = Engine::RectTransform::Of(review);
    reviewRect->SetAnchors({0, 1}, {1, 1});
    reviewRect->SetPivot({0.5f, 1});
    reviewRect->SetAnchoredPosition({0, 0});
    review.SetActive(false);
    // Not run now but by ApplyReviewMode, the first time the review shop is needed. It keeps its
    // own copy of the kit for that. The result says whether any product was found, and false
    // leaves the normal shop in place.
    store.SetReviewShop(&review, [&store, &catalog, &review, kit]() mutable {
        const auto products = ReviewShopProducts::SelectOnePerBundleId(catalog.AllProducts());
        for (auto* product : products) {
            auto& row = kit.Panel(review, "Review_" + product->AssetName(), RowSize);
            auto& name = kit.Label(row, "Title", product->ReviewModeTitle(), 30, Palette::Ink, true, false);
            ScreenKit::Place(name.GetGameObject(), {0, 0.5f}, {24, 0}, {300, 56}, {0, 0.5f});
            if (product->ReviewModeIsNew()) {
                auto& isNew = kit.Label(row, "New", "NEW", 22, Palette::Green);
                ScreenKit::Place(isNew.GetGameObject(), {0, 1}, {24, -4}, {120, 26}, {0, 1});
            }
            auto& buy = kit.Button(row, "Buy", "...", Palette::Green, Palette::GreenShade, {180, 70}, 32);
            ScreenKit::Place(buy.GetGameObject(), {1, 0.5f}, {-16, 0}, {180, 70}, {1, 0.5f});
            IAPStoreUI::Row r;
            r.product = product;
            r.object = &row;
            r.buy = &buy;
            // Keeps the row out of the normal configuration and out of RowFor, and tells the
            // layout to place it in the review shop.
            r.review = true;
            store.AddRow(r);
            // The loop that attached the other buy buttons ran before these rows existed, so each
            // review row attaches its own.
            const std::size_t i = store.Rows().size() - 1;
            OnClick(buy, [&store, i] { store.Buy(store.Rows()[i]); });
        }
        return !products.empty();
    });

    // Places what is visible from the top down, with y as the distance used so far. Positions are
    // negative because the anchors are at the top. It reads which objects are active, so it has to
    // run again after a row or block is shown or hidden.
    store.SetLayout([&store, sections, content, reviewRect] {
        constexpr float Header = 64, Gap = 14, Column = 280;
        float y = 8;
        if (store.ReviewShown()) {
            std::size_t k = 0;
            for (auto& row : store.Rows()) {
                if (!row.review) continue;
                // Even rows go left and odd ones right. The fourth row, k = 3, stands at x 280 and
                // 8 + 1 * 114 = 122 down.
                const float x = (k % 2 == 0) ? -Column : Column;
                Engine::RectTransform::Of(*row.object)
                    ->Place({0.5f, 1}, {0.5f, 1}, {x, -(y + static_cast<float>(k / 2) * (RowSize.y + Gap))}, RowSize);
                ++k;
            }
            // Rounds up to whole lines: three rows need two, so the height is 8 + 2 * 114 = 236.
            const float height = y + static_cast<float>((k + 1) / 2) * (RowSize.y + Gap);
            reviewRect->SetSizeDelta({0, height});
            content->SetSizeDelta({0, height});
            return;
        }
        // The offers' blocks by rank; those ranked below zero head their section.
        std::vector<IShopBlock*> blocks = store.Blocks();
        // A copy is sorted, so the store's own order stays as it was. The sort is stable, which
        // keeps blocks of equal rank in the order they were added.
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](IShopBlock* a, IShopBlock* b) { return a->Place().rank < b->Place().rank; });
        for (std::size_t index = 0; index < sections->size(); ++index) {
            auto& s = (*sections)[index];
            // A wide entry takes a line of its own; the others go two to a line.
            std::vector<std::pair<Engine::GameObject*, bool>> shown;
            auto addBlocks = [&](bool head) {
                for (auto* block : blocks) {
                    const auto place = block->Place();
                    if (SectionIndex(place.section) != index || (place.rank < 0) != head) continue;
                    if (block->Object().ActiveSelf()) shown.emplace_back(&block->Object(), place.wide);
                }
            };
            // Within a section the order is blocks ranked below zero, product rows, the remaining
            // blocks, then video tiles. A rank of zero therefore comes after the rows.
            addBlocks(true);
            for (auto i : s.rows)
                if (store.Rows()[i].object->ActiveSelf()) shown.emplace_back(store.Rows()[i].object, store.Rows()[i].wide);
            addBlocks(false);
            // Tiles are not checked for being active: a used-up one stays in its place with its
            // countdown.
            for (auto i : s.tiles) shown.emplace_back(store.Tiles()[i].object, false);
            // An empty section hides its header and takes no height, so the next one moves up.
            s.header->GetGameObject().SetActive(!shown.empty());
            if (shown.empty()) continue;
            s.header->Place({0.5f, 1}, {0.5f, 1}, {0, -y}, {1100, Header - 8});
            y += Header;
            int column = 0;
            for (const auto& [object, wide] : shown) {
                // A single row is waiting on the left of this line. The line is closed first, or
                // the wide frame would be laid over it.
                if (wide && column == 1) {
                    y += RowSize.y + Gap;
                    column = 0;
                }
                if (wide) {
                    Engine::RectTransform::Of(*object)->Place({0.5f, 1}, {0.5f, 1}, {0, -y}, WideSize);
                    y += WideSize.y + Gap;
                    continue;
                }
                Engine::RectTransform::Of(*object)->Place({0.5f, 1}, {0.5f, 1}, {column == 0 ? -Column : Column, -y}, RowSize);
                if (++column == 2) {
                    y += RowSize.y + Gap;
                    column = 0;
                }
            }
            // Closes a last line with one row in it. A first section with three rows has its
            // header at 8, two rows at 72 and one at 186; this brings y to 300, and the gap after
            // the section makes it 310.
            if (column == 1) y += RowSize.y + Gap;
            y += 10;
        }
        content->SetSizeDelta({0, y});
    });
    // The header of the gems section is the target that the scroll to the gems aims for.
    store.SetScroll(&scroll, content, Engine::RectTransform::Of(viewport), (*sections)[Gems].header);

    // The desktop store's confirmation.
    auto& confirm = kit.Stretch(root, "Confirm");
    confirm.AddComponent<Engine::Image>().SetColor(Engine::Color(0, 0, 0, 0.55f));
    auto& dialog = kit.Panel(confirm, "Dialog", {720, 340}, "TEST STORE");
    ScreenKit::Place(dialog, {0.5f, 0.5f}, {0, 0}, {720, 340}, {0.5f, 0.5f});
    auto& question = kit.Label(dialog, "Text", "", 32, Palette::Ink, true, false);
    ScreenKit::Place(question.GetGameObject(), {0.5f, 0.5f}, {0, 20}, {660, 150}, {0.5f, 0.5f});
    auto& yes = kit.Button(dialog, "Yes", "GET IT", Palette::Green, Palette::GreenShade, {230, 80}, 34);
    ScreenKit::Place(yes.GetGameObject(), {0.5f, 0}, {-140, 30}, {230, 80}, {0.5f, 0});
    OnClick(yes, [&store] { store.AnswerConfirm(true); });
    auto& no = kit.Button(dialog, "No", "CANCEL", Palette::Red, Palette::RedShade, {230, 80}, 34);
    ScreenKit::Place(no.GetGameObject(), {0.5f, 0}, {140, 30}, {230, 80}, {0.5f, 0});
    OnClick(no, [&store] { store.AnswerConfirm(false); });

    // The advert card, above everything the game draws.
    auto& advert = kit.Stretch(root, "Advert");
    auto& advertCanvas = advert.AddComponent<Engine::Canvas>();
    // Without its own sorting the card would be drawn with the store's canvas and could end up
    // under a popup.
    advertCanvas.SetOverrideSorting(true);
    advertCanvas.SetSortOrder(1000);
    advert.AddComponent<Engine::Image>().SetColor(Engine::Color(0.05f, 0.06f, 0.10f, 1));
    auto& overlay = advert.AddComponent<AdvertOverlayUI>();
    auto& kindLabel = kit.Label(advert, "Title", "ADVERT", 60, Palette::Gold);
    ScreenKit::Place(kindLabel.GetGameObject(), {0.5f, 0.5f}, {0, 120}, {900, 100}, {0.5f, 0.5f});
    auto& note = kit.Label(advert, "Note", "An advert would play here. This build has no advert network.", 30, Palette::Paper,
                           false);
    ScreenKit::Place(note.GetGameObject(), {0.5f, 0.5f}, {0, 40}, {1100, 60}, {0.5f, 0.5f});
    auto& countdown = kit.Label(advert, "Countdown", "", 72, Palette::Paper);
    ScreenKit::Place(countdown.GetGameObject(), {0.5f, 0.5f}, {0, -70}, {700, 110}, {0.5f, 0.5f});
    auto& skip = kit.Button(advert, "Skip", "SKIP", Palette::Red, Palette::RedShade, {160, 64}, 28);
    ScreenKit::Place(skip.GetGameObject(), {1, 1}, {-40, -40}, {160, 64}, {1, 1});
    OnClick(skip, [&overlay] { overlay.Finish(); });
    // Shares its corner with the skip button. Update shows one of the two at a time, and both lead
    // to Finish, which tells watched from skipped by the time left.
    auto& done = kit.Button(advert, "Close", "CLOSE", Palette::Green, Palette::GreenShade, {240, 80}, 34);
    ScreenKit::Place(done.GetGameObject(), {1, 1}, {-40, -40}, {240, 80}, {1, 1});
    OnClick(done, [&overlay] { overlay.Finish(); });
    overlay.Bind(&advert, &kindLabel, &countdown, &skip.GetGameObject(), &done.GetGameObject());

    store.SetParts(&window, &confirm, &question, &overlay);
    return store;
}

// Builds three popups on a layer of their own above the store. The first two get their widgets
// through Bind, while the third is a plain popup whose content is made here once. The store is
// held by reference and must outlive the popups.
StorePopups BuildStorePopups(Engine::GameObject& root, ScreenKit& kit, ProductCatalog& catalog, IAPStoreUI& store) {
    auto& layer = kit.Stretch(root, "Popups");
    auto& canvas = layer.AddComponent<Engine::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortOrder(400);
    auto& object = kit.Panel(layer, "HillHelper", {760, 460}, "NEED A HAND?", Palette::Orange);
    auto& popup = object.AddComponent<HillHelperPopUp>();
    popup.SetPopupId(UI::PopupId(HillHelperController::PopupId));
    auto& pitch = kit.Label(object, "Pitch", "This hill keeps throwing you off. Get a boost!", 28, Palette::Ink, true, false);
    ScreenKit::Place(pitch.GetGameObject(), {0.5f, 1}, {0, -120}, {700, 50}, {0.5f, 1});
    auto& icon = kit.Icon(object, "Icon", "gem", {110, 110});
    ScreenKit::Place(icon.GetGameObject(), {0.5f, 0.5f}, {-220, -10}, {110, 110}, {0.5f, 0.5f});
    auto& title = kit.Label(object, "Title", "", 40, Palette::Ink, true, false);
    ScreenKit::Place(title.GetGameObject(), {0.5f, 0.5f}, {60, 10}, {460, 60}, {0.5f, 0.5f});
    auto& amount = kit.Label(object, "Amount", "", 30, Palette::OrangeShade, true, false);
    ScreenKit::Place(amount.GetGameObject(), {0.5f, 0.5f}, {60, -40}, {460, 40}, {0.5f, 0.5f});
    auto& buy = kit.Button(object, "Buy", "...", Palette::Green, Palette::GreenShade, {260, 84}, 36);
    ScreenKit::Place(buy.GetGameObject(), {0.5f, 0}, {120, 28}, {260, 84}, {0.5f, 0});
    OnClick(buy, [&popup] { popup.Buy(); });
    auto& later = kit.Button(object, "Close", "NO THANKS", Palette::Red, Palette::RedShade, {260, 84}, 30);
    ScreenKit::Place(later.GetGameObject(), {0.5f, 0}, {-170, 28}, {260, 84}, {0.5f, 0});
    OnClick(later, [&popup] { popup.Close(); });
    popup.Bind(&title, &amount, &buy, &icon.GetGameObject());

    auto& starterObject = kit.Panel(layer, "StarterPack", {700, 400}, "STARTER PACK", Palette::Green);
    auto& starter = starterObject.AddComponent<StarterPackPopup>();
    starter.SetPopupId(UI::PopupId(StarterPackPopup::Id));
    auto& starterTitle = kit.Label(starterObject, "Title", "", 40, Palette::Ink, true, false);
    ScreenKit::Place(starterTitle.GetGameObject(), {0.5f, 0.5f}, {0, 20}, {600, 60}, {0.5f, 0.5f});
    auto& starterBuy = kit.Button(starterObject, "Buy", "...", Palette::Green, Palette::GreenShade, {260, 84}, 36);
    ScreenKit::Place(starterBuy.GetGameObject(), {0.5f, 0}, {120, 28}, {260, 84}, {0.5f, 0});
    OnClick(starterBuy, [&starter] { starter.Buy(); });
    auto& starterClose = kit.Button(starterObject, "Close", "LATER", Palette::Red, Palette::RedShade, {260, 84}, 30);
    ScreenKit::Place(starterClose.GetGameObject(), {0.5f, 0}, {-170, 28}, {260, 84}, {0.5f, 0});
    OnClick(starterClose, [&starter] { starter.Close(); });
    // The pack is looked up in the catalogue here, and the popup gets whatever the search returns.
    starter.Bind(catalog.FindById(ShippedProductIds::StarterPack), &starterTitle, &starterBuy);

    // The segment offer's popup: its content is this panel; buying goes through the store's block row.
    auto& leacherObject = kit.Panel(layer, "Leacher", {700, 400}, "ONE-TIME DEAL", Palette::Red);
    auto& leacher = leacherObject.AddComponent<UI::SimplePopup>();
    leacher.SetPopupId(UI::PopupId("LeacherOffer"));
    auto* product = catalog.FindById(ShippedProductIds::LeacherOffer);
    auto& dealTitle = kit.Label(leacherObject, "Title", product ? product->TitleName() : "", 40, Palette::Ink, true, false);
    ScreenKit::Place(dealTitle.GetGameObject(), {0.5f, 0.5f}, {0, 20}, {600, 60}, {0.5f, 0.5f});
    auto& dealBuy = kit.Button(leacherObject, "Buy", product ? product->Price() : "...", Palette::Green, Palette::GreenShade,
                               {260, 84}, 36);
    ScreenKit::Place(dealBuy.GetGameObject(), {0.5f, 0}, {120, 28}, {260, 84}, {0.5f, 0});
    OnClick(dealBuy, [&store] {
        // Finds the offer's row by its block at the moment of the tap, so the purchase uses the
        // same row and target as the block in the store. If there is no such row, the tap does
        // nothing.
        for (auto& row : store.Rows())
            if (row.offerBlock && row.object == store.LeachersBlock()) store.Buy(row);
    });
    auto& dealClose = kit.Button(leacherObject, "Close", "LATER", Palette::Red, Palette::RedShade, {260, 84}, 30);
    ScreenKit::Place(dealClose.GetGameObject(), {0.5f, 0}, {-170, 28}, {260, 84}, {0.5f, 0});
    OnClick(dealClose, [&leacher] { leacher.Close(); });
    return {&popup, &starter, &leacher};
}

// Builds the deal button for the menu and returns it hidden. The button is handed to its
// component, and no click action is attached here.
Engine::GameObject& BuildLeachersMenuButton(Engine::GameObject& root, ScreenKit& kit) {
    using Runtime::Features::LeacherSegmentation::LeachersMenuButton;
    auto& object = kit.Rect(root, "LeachersMenuButton");
    ScreenKit::Place(object, {0.5f, 1}, {0, 0}, {160, 120}, {0.5f, 1});
    auto& window = object.AddComponent<LeachersMenuButton>();
    auto& button = kit.Button(object, "Button", "DEAL!", Palette::Red, Palette::RedShade, {150, 110}, 34);
    ScreenKit::Place(button.GetGameObject(), {0.5f, 0.5f}, {0, 0}, {150, 110}, {0.5f, 0.5f});
    window.button = &button;
    object.SetActive(false);
    return object;
}

} // namespace Frostmere::Store
