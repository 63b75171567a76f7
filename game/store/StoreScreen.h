#pragma once
// The store window, drawn by code over the menu: a row per product the "IAPs" data set shows,
// video tiles that pay a currency for a watched video, the desktop store's confirmation (no
// payment is taken) and the advert card with its countdown.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"
#include "engine/services/LocalTestStore.h"
#include "engine/services/OverlayAdvertService.h"
#include "game/store/Adverts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Text;
} // namespace Engine

namespace Frostmere {
class Currency;
class RestorableCurrency;
struct GameStateChangedEvent;
} // namespace Frostmere
namespace Frostmere::UI {
class ScreenKit;
class SimplePopup;
class TweenButton;
class UIManager;
} // namespace Frostmere::UI

namespace Frostmere::Store {

class UniversalPurchaseButton;

class IAPProductData;
class ProductCatalog;
class IStoreGrantEffects;
class IShopBlock;

class RewardedVideosManager;
class StoreService;

// The card an advert plays on: a countdown, a skip button until it runs out, then a close button.
class AdvertOverlayUI final : public Engine::Component, public Engine::IAdvertOverlay {
public:
    const char* TypeName() const override { return "AdvertOverlayUI"; }
    void Bind(Engine::GameObject* card, Engine::Text* title, Engine::Text* countdown, Engine::GameObject* skip,
              Engine::GameObject* close);
    void Play(Engine::AdvertKind kind, const std::string& location, float seconds, std::function<void(bool)> onEnd) override;
    void Finish();
    void Update() override;
    bool IsPlaying() const { return static_cast<bool>(_onEnd); }

private:
    Engine::GameObject *_card = nullptr, *_skip = nullptr, *_close = nullptr;
    Engine::Text *_title = nullptr, *_countdown = nullptr;
    float _left = 0;
    std::function<void(bool)> _onEnd;
};

class IAPStoreUI final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "IAPStoreUI"; }
    static constexpr const char* DefaultOpenReason = "button_click";
    static constexpr float ScrollSeconds = 0.4f;
    static constexpr float VisibleEnough = 0.35f;
    struct Row {
        IAPProductData* product = nullptr;
        Engine::GameObject* object = nullptr;
        UI::TweenButton* buy = nullptr;
        Engine::Text* title = nullptr;
        Engine::Text* previous = nullptr; // the regular amount while a promotion runs
        Engine::GameObject *popular = nullptr, *best = nullptr;
        Engine::Image* face = nullptr; // the highlight over the row's face
        bool review = false;          // a row of the review-mode shop
        bool offerBlock = false;      // shown and hidden by its offer, not by the data set
        bool wide = false;            // takes a whole line of the list
    };
    struct VideoTile {
        Currency* currency = nullptr;
        int count = 0;
        std::string location = "IAPs_SHOP";
        // Videos of this tile are limited: each takes one unit, and the countdown shows while none is left.
        RestorableCurrency* limit = nullptr;
        Engine::GameObject* object = nullptr;
        UI::TweenButton* button = nullptr;
        Engine::Text* countdown = nullptr;
        // Pays with the video; the tile grants when it reports success.
        UniversalPurchaseButton* purchase = nullptr;
        // Seconds the paid icons wait before they fly from the tile (0: at once).
        float rewardAnimationDelay = 0;
        // Raised after a watched video paid the tile, once its icons are on their way. Shared, so
        // that every copy of the tile raises the same list.
        std::shared_ptr<Engine::ListenerList<>> OnRewarded = std::make_shared<Engine::ListenerList<>>();
    };
    // The refill countdown: "mm:ss", or "hh:mm:ss" from an hour on.
    static std::string FormatCountdown(float seconds);
    // The normalized scroll position that brings the target's reference point (y below the
    // content's top, negative) to the middle of the view; none when it is visible enough.
    static std::optional<float> GemsScrollGoal(float contentHeight, float viewHeight, float targetY, float targetHeight,
                                               float position);

    void Inject(Engine::Container& container) override;
    void OnDestroy() override;

    void SetParts(Engine::GameObject* window, Engine::GameObject* confirm, Engine::Text* confirmText, AdvertOverlayUI* overlay);
    AdvertOverlayUI* Overlay() const { return _overlay; }
    void SetScroll(Engine::ScrollRect* scroll, Engine::RectTransform* content, Engine::RectTransform* viewport,
                   Engine::RectTransform* gems) {
        _scroll = scroll;
        _content = content;
        _viewport = viewport;
        _gemsTarget = gems;
    }
    Engine::RectTransform* Content() const { return _content; }
    void Update() override;
    // Lays the shown rows out again once the row configuration has been applied.
    void SetLayout(std::function<void()> layout) { _layout = std::move(layout); }
    // The review-mode shop: its block, and the step that fills it (false when nothing to list).
    void SetReviewShop(Engine::GameObject* block, std::function<bool()> build) {
        _reviewBlock = block;
        _buildReview = std::move(build);
    }
    bool ReviewShown() const { return _reviewShown; }
    // The segment offer's block; its offer shows and hides it.
    Engine::GameObject* LeachersBlock() const { return _leachersBlock; }
    void SetLeachersBlock(Engine::GameObject* block) { _leachersBlock = block; }
    void Relayout() {
        if (_layout) _layout();
    }
    // A row's buy button gets its shine sweep and wiggle, which the store's loops play in turn.
    void AddRow(Row row);
    // An offer's block joins the list (the store resolves every IShopBlock when injected); its
    // offer shows and hides it, then calls Relayout.
    void AddBlock(IShopBlock& block);
    const std::vector<IShopBlock*>& Blocks() const { return _blocks; }
    // The row of a product the data set lists; none when it has no row.
    Row* RowFor(const std::string& productId);
    // Takes a product that an offer's block sells; icons fly from target.
    void BuyProduct(IAPProductData& product, Engine::GameObject* target, const std::string& gameLocation = {});
    bool IsOpen() const;
    void AddVideoTile(VideoTile tile) { _tiles.push_back(tile); }

    void Activate(const std::string& source);
    void Close();
    void Buy(Row& row);
    void Buy(Row& row, const std::string& gameLocation);
    void WatchVideo(VideoTile& tile);
    void GrantVideoReward(VideoTile& tile);
    void AnswerConfirm(bool yes);
    void Refresh();
    const std::string& OpenReason() const { return _openReason; }
    bool IsScrolling() const { return _scrollRunning; }
    Engine::ListenerList<> StoreOpened;
    std::vector<Row>& Rows() { return _rows; }
    std::vector<VideoTile>& Tiles() { return _tiles; }

private:
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnOpened();
    void ApplyRowConfiguration();
    void ApplyReviewMode();
    void StartScrollToGems();
    void StepScroll(float dt);
    void StepDecorations(float dt);
    void StepDelayedFlights(float dt);
    void FlushDelayedFlights();

    Engine::GameObject *_window = nullptr, *_confirm = nullptr;
    Engine::Text* _confirmText = nullptr;
    AdvertOverlayUI* _overlay = nullptr;
    std::vector<Row> _rows;
    std::vector<VideoTile> _tiles;
    // A paid video's icons waiting for their tile's delay.
    struct DelayedFlight {
        Currency* currency = nullptr;
        int count = 0;
        Engine::GameObject* from = nullptr; // the tile's own object, which lives with the store
        float left = 0;
    };
    std::vector<DelayedFlight> _delayedFlights;
    StoreService* _store = nullptr;
    RewardedVideosManager* _videos = nullptr;
    UI::UIManager* _ui = nullptr;
    Engine::LocalTestStore* _testStore = nullptr;
    Engine::OverlayAdvertService* _adverts = nullptr;
    std::function<void(bool)> _pendingAnswer;
    std::string _openReason = DefaultOpenReason;
    IStoreAnalytics* _analytics = nullptr;
    IStoreGrantEffects* _effects = nullptr;
    Engine::ScrollRect* _scroll = nullptr;
    Engine::RectTransform *_content = nullptr, *_viewport = nullptr, *_gemsTarget = nullptr;
    std::function<void()> _layout;
    Engine::GameObject* _reviewBlock = nullptr;
    Engine::GameObject* _leachersBlock = nullptr;
    std::vector<IShopBlock*> _blocks;
    std::function<bool()> _buildReview;
    bool _reviewBuilt = false, _reviewShown = false;
    bool _needsOpen = false;
    bool _pendingScrollToGems = false, _scrollRunning = false, _scrollWaitFrame = false;
    float _scrollStart = 1, _scrollGoal = 1, _scrollElapsed = 0;
    float _shineWait = 0, _wiggleWait = 0;
    int _lastShine = -1, _lastWiggle = -1;
    std::vector<Engine::Connection> _connections;
};

class HillHelperPopUp;
class StarterPackPopup;
// The store's popups on its canvas, each registered with the popup manager when injected.
struct StorePopups {
    HillHelperPopUp* hillHelper = nullptr;
    StarterPackPopup* starterPack = nullptr;
    UI::SimplePopup* leacher = nullptr;
};
StorePopups BuildStorePopups(Engine::GameObject& root, UI::ScreenKit& kit, ProductCatalog& catalog, IAPStoreUI& store);
// The segment offer's menu button (it joins the menu's right panel when its offer starts).
Engine::GameObject& BuildLeachersMenuButton(Engine::GameObject& root, UI::ScreenKit& kit);

// Builds the window under root (a scene root that becomes its own canvas, over the screens and
// under the currency bar) with a row per shown product, and the advert card above everything.
IAPStoreUI& BuildStoreScreen(Engine::GameObject& root, UI::ScreenKit& kit, ProductCatalog& catalog,
                             std::vector<IAPStoreUI::VideoTile> tiles);

} // namespace Frostmere::Store
