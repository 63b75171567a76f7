#pragma once
// The skins shop: two tabs of item cells (skins, sleds), a 3D preview of the chosen item seen
// through a render texture, buy and select, the "purchased" panel, and the menu's badge.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "game/economy/customization/Catalogues.h"
#include "game/ui/WindowBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class Camera;
class Image;
class RectTransform;
class RawImage;
class SpriteAtlas;
class ScrollRect;
class Text;
class UiTexture;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
class Currency;
class IShopItem;
class TweenWindow;
} // namespace Frostmere

namespace Frostmere::UI {
class TweenButton;
}

namespace Frostmere::Analytics {
class IGameAnalytics;
}

namespace Frostmere::UI::Shop {

// The layer only the preview cameras draw, and a way to put an object and all under it on it.
inline constexpr int PreviewLayer = 29;
void SetLayerBelow(Engine::GameObject& o, int layer);

class ShopItemUI final : public Engine::Component {
public:
    void Configure(Engine::Image* bg, Engine::Image* icon, Engine::Image* iconInner, Engine::Text* name,
                   TweenWindow* popIn = nullptr, Engine::RawImage* picture = nullptr) {
        _picture = picture;
        _tweenWindow = popIn;
        _bg = bg;
        _icon = icon;
        _iconInner = iconInner;
        _name = name;
    }
    void SetData(Customization::ItemData& data, Engine::Color iconColor, Engine::Color innerColor);
    Customization::ItemData* Data() const { return _data; }
    void RefreshLockedState();
    // The item drawn from its own model; the swatch stays for a build that draws nothing.
    void SetPicture(std::shared_ptr<Engine::UiTexture> texture);
    bool HasPicture() const { return _hasPicture; }
    void OnClick() { OnClicked(*this); }
    CallbackList<ShopItemUI&> OnClicked;
    const char* TypeName() const override { return "ShopItemUI"; }

    static Engine::Color RarityColor(Customization::RarityType rarity);
    static constexpr Engine::Color SilhouetteColor{0, 0, 0, 0.65f};

private:
    Customization::ItemData* _data = nullptr;
    TweenWindow* _tweenWindow = nullptr;
    Engine::Image *_bg = nullptr, *_icon = nullptr, *_iconInner = nullptr;
    Engine::RawImage* _picture = nullptr;
    bool _hasPicture = false;
    Engine::Text* _name = nullptr;
    Engine::Color _iconColor{1, 1, 1, 1}, _innerColor{1, 1, 1, 1};
};

class ShopTabUI final : public Engine::Component {
public:
    void Configure(Engine::GameObject& holder, Engine::GameObject& selection, Engine::ScrollRect& scroll,
                   Engine::RectTransform& viewport) {
        _viewport = &viewport;
        _holder = &holder;
        _selection = &selection;
        _scrollRect = &scroll;
    }
    Engine::GameObject* Holder() const { return _holder.Get(); }
    ShopItemUI* FindItem(const Customization::ItemData& data) const;
    bool TrySetSelected(std::int32_t id, ShopItemUI*& cell);
    void SetSelectionPosition(ShopItemUI& cell, bool scroll);
    void AddItem(ShopItemUI& cell) { _items.push_back(&cell); }
    void ScrollTo();
    const std::vector<ShopItemUI*>& Items() const { return _items; }
    ShopItemUI* Selected() const { return _selectedItem; }

    float scrollDuration = 0.3f;
    void Update() override;
    const char* TypeName() const override { return "ShopTabUI"; }

private:
    float TargetFor(bool floored) const;
    void PlaceFrame();
    Engine::Ref<Engine::GameObject> _holder, _selection;
    Engine::ScrollRect* _scrollRect = nullptr;
    Engine::RectTransform* _viewport = nullptr;
    std::vector<ShopItemUI*> _items;
    ShopItemUI* _selectedItem = nullptr;
    int _placeFrames = 0;
    bool _scrollPending = false;
    float _scrollElapsed = -1, _scrollStart = 0, _scrollTarget = 0;
};

class SkinsShopUI final : public WindowBaseOf<SkinsShopUI> {
public:
    struct Parts {
        ShopTabUI* skinsTab = nullptr;
        ShopTabUI* sledsTab = nullptr;
        Engine::RawImage* skinImage = nullptr;
        Engine::GameObject* previewHolder = nullptr;
        int previewLayer = 0;
        // Where each item's icon is drawn from its model, and how a render texture reaches the UI;
        // without them the cells keep their swatches.
        Engine::GameObject* iconStage = nullptr;
        std::function<std::shared_ptr<Engine::UiTexture>(std::shared_ptr<Engine::Texture>)> wrapTexture;
        TweenWindow* mainWindow = nullptr;
        TweenWindow* purchasedWindow = nullptr;
        Engine::Text *nameLabel = nullptr, *namePurchasedLabel = nullptr, *descriptionLabel = nullptr, *unlockLabel = nullptr;
        TweenButton *selectButton = nullptr, *buyButton = nullptr;
        Engine::Text *selectLabel = nullptr, *buyLabel = nullptr;
        // Shown for a while when the player presses a price the balance cannot pay.
        Engine::Text* notEnoughLabel = nullptr;
        // Where a price finds its currency's icon.
        const Engine::SpriteAtlas* sprites = nullptr;
        // Builds a cell under the tab's holder.
        std::function<ShopItemUI&(ShopTabUI&)> makeCell;
        AudioClipAsset *pickSound = nullptr, *tabSound = nullptr, *selectSound = nullptr, *purchaseSound = nullptr;
    };
    void Configure(Parts parts) { _p = std::move(parts); }
    // Opening, closing and purchases go to `analytics` when given.
    void Construct(UIManager* uiManager, Customization::SkinsDatabase& skins, Customization::SledsDatabase& sleds,
                   Currency& diamonds, Analytics::IGameAnalytics* analytics = nullptr);
    const char* TypeName() const override { return "SkinsShopUI"; }

    // The menu's badge.
    bool HaveNotification();
    void SetTab(int index, bool instant = false);
    int CurrentTab() const { return _currentTabIndex; }
    void Preview(ShopItemUI& cell, bool sound = true);
    void RotatePreview(Engine::Vector2 delta);
    void OnClickPurchase();
    void OnClickSelect();
    // A press on a price the balance cannot pay: says so and shakes the button.
    void OnClickUnaffordable();
    bool ShowsNotEnough() const;
    static constexpr float NotEnoughSeconds = 1.5f;
    Engine::Color PreviewColor() const;
    ShopItemUI* PreviewedCell() const { return _previewItemUI; }
    IShopItem* PreviewedModel() const { return _previewItem; }
    ShopTabUI* Tab(int index) const { return index == 0 ? _p.skinsTab : _p.sledsTab; }
    // Builds every cell at once (the opening spreads it over frames).
    void BuildAllCells();

    static constexpr const char* MaxCurrencyKey = "max_currency";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void UpdateButtons();
    void BuildTab(ShopTabUI& tab, const std::vector<Customization::ItemData*>& items, std::int32_t selectedId);
    void FitSkinImage();
    void PlaceModel(Customization::ItemData& data, std::uint64_t generation);
    void MakeIcon(ShopItemUI& cell, Customization::ItemData& data);

    Parts _p;
    Customization::SkinsDatabase* _skins = nullptr;
    Customization::SledsDatabase* _sleds = nullptr;
    Currency* _diamonds = nullptr;
    Analytics::IGameAnalytics* _analytics = nullptr;
    IShopItem* _previewItem = nullptr;
    ShopItemUI* _previewItemUI = nullptr;
    int _currentTabIndex = -1;
    // Each preview asks for its model under a new number; a model that arrives for an older one
    // is dropped, so a slow load never replaces what the player chose after it.
    std::uint64_t _previewGeneration = 0;
    float _disposedAt = -1;
    float _imageFade = -1;          // elapsed of the image's fade-in, negative when none
    float _labelsFade = -1;
    float _notEnoughLeft = 0;       // seconds the "not enough" note still shows
    Engine::Color _imageTarget{1, 1, 1, 1};
    int _buildStep = -1;            // the cell-building routine: 0 skins, 1 sleds, then done
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::vector<Engine::Camera*> _iconCameras;
    int _iconCount = 0;
    std::vector<Engine::Connection> _connections;
    Engine::Connection _priceCurrency; // the previewed item's currency, coins or gems
};

} // namespace Frostmere::UI::Shop
