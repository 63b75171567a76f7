#include "game/store/StoreScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/config/DatabaseController.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/store/Adverts.h"
#include "game/store/StoreService.h"
#include "game/ui/GameScreens.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Frostmere::Store {

using namespace Frostmere::UI;

namespace {
void OnClick(TweenButton& button, std::function<void()> action) { button._onClick.AddPersistentListener(std::move(action)); }
std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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

void AdvertOverlayUI::Update() {
    if (!_onEnd) return;
    if (_left > 0) _left = std::max(0.0f, _left - GetTime().UnscaledDeltaTime());
    if (_countdown) _countdown->SetText(_left > 0 ? fmt::format("{}", static_cast<int>(std::ceil(_left))) : "Thanks for watching");
    if (_left <= 0) {
        if (_skip) _skip->SetActive(false);
        if (_close) _close->SetActive(true);
    }
}

void AdvertOverlayUI::Finish() {
    if (!_onEnd) return;
    auto onEnd = std::move(_onEnd);
    _onEnd = nullptr;
    if (_card) _card->SetActive(false);
    onEnd(_left <= 0);
}

void IAPStoreUI::SetParts(Engine::GameObject* window, Engine::GameObject* confirm, Engine::Text* confirmText,
                          AdvertOverlayUI* overlay) {
    _window = window;
    _confirm = confirm;
    _confirmText = confirmText;
    _overlay = overlay;
    if (_window) _window->SetActive(false);
    if (_confirm) _confirm->SetActive(false);
}

void IAPStoreUI::Inject(Engine::Container& c) {
    _store = &c.Resolve<StoreService>();
    _videos = &c.Resolve<RewardedVideosManager>();
    _ui = &c.Resolve<UIManager>();
    _testStore = &c.Resolve<Engine::LocalTestStore>();
    _adverts = &c.Resolve<Engine::OverlayAdvertService>();
    _ui->SetStoreActivation([this](const std::string& source) { Activate(source); });
    _testStore->SetConfirm([this](const Engine::LocalTestStore::Product& product, std::function<void(bool)> answer) {
        auto* p = _store->Catalog().FindById(product.id);
        _pendingAnswer = std::move(answer);
        if (_confirmText)
            _confirmText->SetText(fmt::format("Test store: no payment is taken.\nGet {} for {}?", p ? p->TitleName() : product.id,
                                              product.price.text));
        if (_confirm) _confirm->SetActive(true);
    });
    if (_overlay) _adverts->SetOverlay(_overlay);
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &IAPStoreUI::OnGameStateChanged));
    _connections.push_back(_videos->OnRVReadyChanged.Add([this](bool) { Refresh(); }));
}

void IAPStoreUI::OnDestroy() {
    _connections.clear();
    if (_testStore) _testStore->SetConfirm({});
    if (_adverts && _overlay) _adverts->SetOverlay(nullptr);
    // Whoever waits on the dialog hears a cancel, not nothing.
    if (_pendingAnswer) std::exchange(_pendingAnswer, nullptr)(false);
}

void IAPStoreUI::OnGameStateChanged(const GameStateChangedEvent& e) {
    const bool open = e.state == GameState::IAPStore;
    if (_window) _window->SetActive(open);
    if (!open) _openReason = DefaultOpenReason;
    else Refresh();
}

void IAPStoreUI::Activate(const std::string& source) {
    _openReason = source.empty() ? DefaultOpenReason : source;
    if (_window) _window->SetActive(true);
    Refresh();
}

void IAPStoreUI::Close() {
    if (_ui) _ui->GoToPreviousState();
}

void IAPStoreUI::Refresh() {
    for (auto& row : _rows) {
        if (!row.buy || !row.product) continue;
        const bool owned = row.product->Type() == ProductKind::NonConsumable && row.product->IsPurchased();
        row.buy->SetText(owned ? "PURCHASED" : (row.product->HasPrice() ? row.product->Price() : "..."));
        row.buy->SetInteractable(row.product->CanBePurchased() && !(_store && _store->IsBusy()));
    }
    const bool ready = _videos && _videos->HasVideo();
    for (auto& tile : _tiles)
        if (tile.button) {
            tile.button->SetText(ready ? "FREE" : "...");
            tile.button->SetInteractable(ready);
        }
}

void IAPStoreUI::Buy(Row& row) {
    if (!_store || !row.product) return;
    PurchaseRequest request;
    request.target = row.object;
    request.shopID = "iaps_store";
    request.shopName = "IAPs Store";
    request.gameLocation = _openReason;
    request.onRewardScreenClosed = [this](IAPProductData&) { Refresh(); };
    _store->Purchase(*row.product, std::move(request), [this](const Engine::PurchaseResult&) { Refresh(); });
}

void IAPStoreUI::AnswerConfirm(bool yes) {
    if (_confirm) _confirm->SetActive(false);
    if (_pendingAnswer) std::exchange(_pendingAnswer, nullptr)(yes);
}

void IAPStoreUI::WatchVideo(VideoTile& tile) {
    if (!_videos || !_videos->HasVideo() || !tile.currency) return;
    const std::string location = "RV_" + Upper(tile.currency->Name()) + "_" + Upper(tile.location);
    Currency* currency = tile.currency;
    const int count = tile.count;
    const std::string button = tile.button ? tile.button->GetGameObject().Name() : "NULL";
    const std::string where = tile.location;
    _videos->Show(location, [this, currency, count, button, where](bool success) {
        Refresh();
        if (!success) return;
        currency->AddValue(count, true);
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(
            currency, TransactionType::earn, count, "rv_watched", button, fmt::format("{} {} for RV", count, currency->Name()),
            where, false));
        currency->Update();
    });
}

IAPStoreUI& BuildStoreScreen(Engine::GameObject& root, ScreenKit& kit, ProductCatalog& catalog,
                             std::vector<IAPStoreUI::VideoTile> tiles) {
    if (!root.GetComponent<Engine::RectTransform>()) root.AddComponent<Engine::RectTransform>();
    root.AddComponent<Engine::Canvas>().SetSortOrder(300);
    auto& scaler = root.AddComponent<Engine::CanvasScaler>();
    scaler.SetReferenceResolution(DesignResolution);
    scaler.SetScreenMatchMode(Engine::CanvasScaler::ScreenMatchMode::Expand);
    auto& store = root.AddComponent<IAPStoreUI>();

    auto& window = kit.Stretch(root, "Window");
    window.AddComponent<Engine::Image>().SetColor(Engine::Color(0.10f, 0.16f, 0.28f, 0.92f));
    auto& title = kit.Label(window, "Title", "STORE", 64, Palette::Gold);
    ScreenKit::Place(title.GetGameObject(), {0.5f, 1}, {0, -60}, {600, 90}, {0.5f, 1});
    auto& close = kit.RoundButton(window, "Close", "close", Palette::Red, Palette::RedShade, 90, "X");
    ScreenKit::Place(close.GetGameObject(), {1, 1}, {-60, -50}, {90, 90}, {1, 1});
    OnClick(close, [&store] { store.Close(); });

    // Products the data set shows, two columns under the title.
    auto& list = kit.Rect(window, "Products");
    ScreenKit::Place(list, {0.5f, 0.5f}, {0, -20}, {1120, 520}, {0.5f, 0.5f});
    int index = 0;
    for (auto* product : catalog.AllProducts()) {
        if (product->IsOfferBound()) continue;
        if (Runtime::Database::DatabaseController::GetInt("IAPs", product->AssetName(), "show") == 0) continue;
        auto& row = kit.Panel(list, "Row_" + product->AssetName(), {540, 96});
        const float x = (index % 2 == 0) ? -285.0f : 285.0f;
        const float y = 220.0f - 112.0f * static_cast<float>(index / 2);
        ScreenKit::Place(row, {0.5f, 0.5f}, {x, y}, {540, 96}, {0.5f, 0.5f});
        auto& name = kit.Label(row, "Title", product->TitleName(), 34, Palette::Ink, true, false);
        ScreenKit::Place(name.GetGameObject(), {0, 0.5f}, {24, 0}, {300, 60}, {0, 0.5f});
        auto& buy = kit.Button(row, "Buy", "...", Palette::Green, Palette::GreenShade, {190, 70}, 32);
        ScreenKit::Place(buy.GetGameObject(), {1, 0.5f}, {-16, 0}, {190, 70}, {1, 0.5f});
        store.AddRow({product, &row, &buy});
        ++index;
    }
    const std::size_t rows = store.Rows().size();
    for (std::size_t i = 0; i < rows; ++i) {
        auto* row = &store.Rows()[i];
        OnClick(*row->buy, [&store, i] { store.Buy(store.Rows()[i]); });
    }
    // Video tiles along the bottom.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        auto& tile = tiles[i];
        auto& panel = kit.Panel(window, "Video_" + tile.currency->Name(), {400, 110});
        ScreenKit::Place(panel, {0.5f, 0}, {(i == 0 ? -220.0f : 220.0f), 40}, {400, 110}, {0.5f, 0});
        auto& label = kit.Label(panel, "Amount", fmt::format("x{} {}", tile.count, tile.currency->Name()), 34, Palette::Ink, true, false);
        ScreenKit::Place(label.GetGameObject(), {0, 0.5f}, {24, 0}, {220, 60}, {0, 0.5f});
        auto& watch = kit.Button(panel, "Watch", "...", Palette::Orange, Palette::OrangeShade, {150, 74}, 30);
        ScreenKit::Place(watch.GetGameObject(), {1, 0.5f}, {-16, 0}, {150, 74}, {1, 0.5f});
        tile.object = &panel;
        tile.button = &watch;
        store.AddVideoTile(tile);
        OnClick(watch, [&store, i] { store.WatchVideo(store.Tiles()[i]); });
    }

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
    advertCanvas.SetOverrideSorting(true);
    advertCanvas.SetSortOrder(1000);
    advert.AddComponent<Engine::Image>().SetColor(Engine::Color(0.05f, 0.06f, 0.10f, 1));
    auto& overlay = advert.AddComponent<AdvertOverlayUI>();
    auto& kindLabel = kit.Label(advert, "Title", "ADVERT", 60, Palette::Gold);
    ScreenKit::Place(kindLabel.GetGameObject(), {0.5f, 0.5f}, {0, 120}, {900, 100}, {0.5f, 0.5f});
    auto& note = kit.Label(advert, "Note", "An advert would play here. This build has no advert network.", 30, Palette::Paper, false);
    ScreenKit::Place(note.GetGameObject(), {0.5f, 0.5f}, {0, 40}, {1100, 60}, {0.5f, 0.5f});
    auto& countdown = kit.Label(advert, "Countdown", "", 72, Palette::Paper);
    ScreenKit::Place(countdown.GetGameObject(), {0.5f, 0.5f}, {0, -70}, {700, 110}, {0.5f, 0.5f});
    auto& skip = kit.Button(advert, "Skip", "SKIP", Palette::Red, Palette::RedShade, {160, 64}, 28);
    ScreenKit::Place(skip.GetGameObject(), {1, 1}, {-40, -40}, {160, 64}, {1, 1});
    OnClick(skip, [&overlay] { overlay.Finish(); });
    auto& done = kit.Button(advert, "Close", "CLOSE", Palette::Green, Palette::GreenShade, {240, 80}, 34);
    ScreenKit::Place(done.GetGameObject(), {1, 1}, {-40, -40}, {240, 80}, {1, 1});
    OnClick(done, [&overlay] { overlay.Finish(); });
    overlay.Bind(&advert, &kindLabel, &countdown, &skip.GetGameObject(), &done.GetGameObject());

    store.SetParts(&window, &confirm, &question, &overlay);
    return store;
}

} // namespace Frostmere::Store
