#pragma once
// The store window, drawn by code over the menu: a row per product the "IAPs" data set shows,
// video tiles that pay a currency for a watched video, the desktop store's confirmation (no
// payment is taken) and the advert card with its countdown.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"
#include "engine/services/LocalTestStore.h"
#include "engine/services/OverlayAdvertService.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Frostmere {
class Currency;
struct GameStateChangedEvent;
} // namespace Frostmere
namespace Frostmere::UI {
class ScreenKit;
class TweenButton;
class UIManager;
} // namespace Frostmere::UI

namespace Frostmere::Store {

class IAPProductData;
class ProductCatalog;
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
    struct Row {
        IAPProductData* product = nullptr;
        Engine::GameObject* object = nullptr;
        UI::TweenButton* buy = nullptr;
    };
    struct VideoTile {
        Currency* currency = nullptr;
        int count = 0;
        std::string location = "IAPs_SHOP";
        Engine::GameObject* object = nullptr;
        UI::TweenButton* button = nullptr;
    };

    void Inject(Engine::Container& container) override;
    void OnDestroy() override;

    void SetParts(Engine::GameObject* window, Engine::GameObject* confirm, Engine::Text* confirmText, AdvertOverlayUI* overlay);
    void AddRow(Row row) { _rows.push_back(row); }
    void AddVideoTile(VideoTile tile) { _tiles.push_back(tile); }

    void Activate(const std::string& source);
    void Close();
    void Buy(Row& row);
    void WatchVideo(VideoTile& tile);
    void AnswerConfirm(bool yes);
    void Refresh();
    const std::string& OpenReason() const { return _openReason; }
    std::vector<Row>& Rows() { return _rows; }
    std::vector<VideoTile>& Tiles() { return _tiles; }

private:
    void OnGameStateChanged(const GameStateChangedEvent& e);

    Engine::GameObject *_window = nullptr, *_confirm = nullptr;
    Engine::Text* _confirmText = nullptr;
    AdvertOverlayUI* _overlay = nullptr;
    std::vector<Row> _rows;
    std::vector<VideoTile> _tiles;
    StoreService* _store = nullptr;
    RewardedVideosManager* _videos = nullptr;
    UI::UIManager* _ui = nullptr;
    Engine::LocalTestStore* _testStore = nullptr;
    Engine::OverlayAdvertService* _adverts = nullptr;
    std::function<void(bool)> _pendingAnswer;
    std::string _openReason = DefaultOpenReason;
    std::vector<Engine::Connection> _connections;
};

// Builds the window under root (a scene root that becomes its own canvas, over the screens and
// under the currency bar) with a row per shown product, and the advert card above everything.
IAPStoreUI& BuildStoreScreen(Engine::GameObject& root, UI::ScreenKit& kit, ProductCatalog& catalog,
                             std::vector<IAPStoreUI::VideoTile> tiles);

} // namespace Frostmere::Store
