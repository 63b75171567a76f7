/*
 * Runs the shop window: fills two tabs with cells, shows the chosen item as a live model, and
 * sells or selects it. Construct and Configure supply data and parts first; opening the window
 * then restarts the building of cells, which Update does in steps. A choice ends in Preview, which
 * moves the selection frame, swaps the model and refreshes the buttons. Templates arrive by
 * callback, perhaps late, so a generation number and a life token decide whether the answer is
 * still wanted. Fades are timers driven by Update, and one below zero is idle.
 */
#include "game/economy/shop/SkinsShopUI.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"
#include "game/analytics/EconomyAnalytics.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/economy/shop/ShopLogic.h"
#include "game/run/rider/RiderModels.h"
#include "game/run/rider/Skin.h"
#include "game/run/rider/Sled.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/TweenButton.h"
#include "game/ui/TweenWindow.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cctype>

namespace Frostmere::UI::Shop {

using Customization::ItemData;
using Engine::Color;
using Engine::Vector2;

// Cameras here draw by layer, so a child left on another layer would be missing from the picture.
// Children added later are not reached; call it after the model is complete.
void SetLayerBelow(Engine::GameObject& o, int layer) {
    o.SetLayer(layer);
    for (auto& child : o.Children()) SetLayerBelow(*child, layer);
}

namespace {

std::vector<ItemData*> Items(const auto& catalogue) {
    std::vector<ItemData*> out;
    for (auto* item : catalogue.Data()) out.push_back(item);
    return out;
}

} // namespace

// --- cells ---

Color ShopItemUI::RarityColor(Customization::RarityType rarity) {
    switch (rarity) {
    case Customization::RarityType::Common: return {0.55f, 0.80f, 1.0f, 1};
    case Customization::RarityType::Rare: return {0.45f, 0.55f, 1.0f, 1};
    case Customization::RarityType::Mystic: return {0.75f, 0.45f, 1.0f, 1};
    case Customization::RarityType::Legendary: return {1.0f, 0.75f, 0.25f, 1};
    default: return {0.86f, 0.91f, 0.97f, 1};
    }
}

// Both colours are kept, not just applied, because a locked item is drawn as a silhouette and gets
// them back when it is unlocked.
void ShopItemUI::SetData(ItemData& data, Color iconColor, Color innerColor) {
    _data = &data;
    _iconColor = iconColor;
    _innerColor = innerColor;
    if (_bg) _bg->SetColor(RarityColor(data.Rarity()));
    if (_name) _name->SetText(data.Name());
    RefreshLockedState();
    // The cell pops in.
    if (_tweenWindow) {
        _tweenWindow->SetActive(false, true);
        _tweenWindow->SetActive(true);
    }
}

// A null texture changes nothing, so the swatch stays. The flag is set before the refresh, which
// uses it to hide the swatch.
void ShopItemUI::SetPicture(std::shared_ptr<Engine::UiTexture> texture) {
    if (!_picture || !texture) return;
    _picture->SetTexture(std::move(texture));
    _picture->GetGameObject().SetActive(true);
    _hasPicture = true;
    RefreshLockedState();
}

// Works everything out from the item and the picture flag, so it can be called again at any time,
// as BuildTab does for existing cells when the shop reopens.
void ShopItemUI::RefreshLockedState() {
    const bool locked = _data && _data->IsLockedExclusive();
    if (_picture) _picture->SetColor(locked ? SilhouetteColor : Color(1, 1, 1, 1));
    // The swatch stands in only while the model's picture is missing.
    if (_icon) _icon->GetGameObject().SetActive(!_hasPicture);
    if (_iconInner) _iconInner->GetGameObject().SetActive(!_hasPicture);
    if (_icon) _icon->SetColor(locked ? SilhouetteColor : _iconColor);
    if (_iconInner) _iconInner->SetColor(locked ? SilhouetteColor : _innerColor);
}

// --- tabs ---

ShopItemUI* ShopTabUI::FindItem(const ItemData& data) const {
    for (auto* cell : _items)
        if (cell->Data() == &data) return cell;
    return nullptr;
}

// Looks by id, moves the frame to the cell and returns it through cell. If the tab has no such
// item, cell becomes null and the frame stays where it was, which happens while the cells are
// still to be built.
bool ShopTabUI::TrySetSelected(std::int32_t id, ShopItemUI*& cell) {
    for (auto* item : _items)
        if (item->Data() && item->Data()->ID() == id) {
            cell = item;
            SetSelectionPosition(*item, false);
            return true;
        }
    cell = nullptr;
    return false;
}

void ShopTabUI::SetSelectionPosition(ShopItemUI& cell, bool scroll) {
    _selectedItem = &cell;
    PlaceFrame();
    // The layout settles over the next two frames: place the frame again then.
    _placeFrames = 2;
    _scrollPending = scroll;
}

void ShopTabUI::PlaceFrame() {
    auto* frame = _selection.Get();
    if (!frame || !_selectedItem) return;
    // The frame rides on the cell, a little larger than it, drawn over its face.
    if (frame->Parent() != &_selectedItem->GetGameObject()) {
        frame->SetParent(&_selectedItem->GetGameObject(), false);
        if (auto* rect = frame->GetComponent<Engine::RectTransform>()) rect->Stretch({-8, -8, -8, -8});
    }
    frame->SetAsLastSibling();
}

// Measures the selected cell against the list and the viewport. The cell's y is counted from the
// content's top, so it is negative further down: a pivot 300 below the top gives -300. With a part
// missing the answer is 0.
float ShopTabUI::TargetFor(bool floored) const {
    if (!_scrollRect || !_selectedItem || !_scrollRect->Content() || !_viewport) return 0;
    auto* content = _scrollRect->Content();
    auto* cell = _selectedItem->GetGameObject().GetComponent<Engine::RectTransform>();
    if (!cell) return 0;
    ScrollGeometry g;
    g.contentHeight = content->LocalRect().height;
    g.viewportHeight = _viewport->LocalRect().height;
    // The cell's position in the content's space, from the content's top edge.
    g.targetY = content->GetTransform().InverseTransformPoint(cell->GetTransform().Position()).y - content->LocalRect().YMax();
    g.targetHeight = cell->LocalRect().height;
    g.targetPivotY = cell->Pivot().y;
    return NormalizedScrollTarget(g, floored);
}

// Zero elapsed time is what starts the movement; Update carries it on and sets -1 when it is done.
void ShopTabUI::ScrollTo() {
    if (!_scrollRect) return;
    _scrollTarget = TargetFor(false);
    _scrollStart = ScrollStart(_scrollRect->NormalizedPosition().y, _scrollTarget);
    _scrollElapsed = 0;
}

void ShopTabUI::Update() {
    if (_placeFrames > 0) {
        PlaceFrame();
        if (--_placeFrames == 0 && _scrollPending) {
            _scrollPending = false;
            ScrollTo();
        }
    }
    if (_scrollElapsed < 0 || !_scrollRect) return;
    _scrollElapsed += GetTime().DeltaTime();
    _scrollTarget = TargetFor(true);
    // At or past the end the target itself is set, so the list does not stop short of it after a
    // long frame.
    _scrollRect->SetNormalizedPosition(1, _scrollElapsed >= scrollDuration
                                              ? _scrollTarget
                                              : ScrollPosition(_scrollStart, _scrollTarget, _scrollElapsed, scrollDuration));
    if (_scrollElapsed >= scrollDuration) _scrollElapsed = -1;
    PlaceFrame();
}

// --- the window ---

void SkinsShopUI::Construct(UIManager* uiManager, Customization::SkinsDatabase& skins, Customization::SledsDatabase& sleds,
                            Currency& diamonds, Analytics::IGameAnalytics* analytics) {
    WindowBase::Construct(uiManager);
    _analytics = analytics;
    _skins = &skins;
    _sleds = &sleds;
    _diamonds = &diamonds;
    // The list also holds the click connections of the cells, so Construct belongs before any cell
    // is built; called later it would drop them.
    _connections.clear();
    _connections.push_back(diamonds.OnUpdated.Add([this](std::int32_t, bool) { UpdateButtons(); }));
}

void SkinsShopUI::Awake() {
    WindowBaseOf<SkinsShopUI>::Awake();
    // Alpha zero also tells Preview that nothing has been shown yet, so the labels fade in with
    // the first item.
    for (auto* label : {_p.nameLabel, _p.descriptionLabel})
        if (label) {
            label->SetColor({1, 1, 1, 0});
            label->SetText("");
        }
    if (_p.skinImage) _p.skinImage->SetColor({1, 1, 1, 0});
    SetTab(0, true);
}

// Answers false until Construct has supplied the data. It compares on the basis of the highest gem
// balance noted when the shop was opened and the present one; OnEnable raises the former, so
// opening the shop can change the answer.
bool SkinsShopUI::HaveNotification() {
    if (!_skins || !_sleds || !_diamonds) return false;
    return ShopHasNotification(Items(*_skins), Items(*_sleds), LocalStorage::GetInt(MaxCurrencyKey, 0), _diamonds->Value());
}

// Asking for the open tab does nothing, not even the sound. Any index but 0 means the sleds.
void SkinsShopUI::SetTab(int index, bool instant) {
    if (index == _currentTabIndex) return;
    if (!instant && _p.tabSound) AudioExtension::Play(_p.tabSound);
    if (ShopTabUI* current = _currentTabIndex >= 0 ? Tab(_currentTabIndex) : nullptr) current->GetGameObject().SetActive(false);
    _currentTabIndex = index == 0 ? 0 : 1;
    ShopTabUI* tab = Tab(_currentTabIndex);
    if (!tab) return;
    tab->GetGameObject().SetActive(true);
    const std::int32_t selected = _currentTabIndex == 0 ? (_skins ? _skins->GetSelected() : 0)
                                                        : (_sleds ? _sleds->GetSelected() : 0);
    ShopItemUI* cell = nullptr;
    // On the first opening the cells do not exist yet and nothing is found; BuildTab then previews
    // the selected item as soon as its cell is made.
    if (tab->TrySetSelected(selected, cell)) Preview(*cell, false);
}

void SkinsShopUI::OnEnable() {
    WindowBaseOf<SkinsShopUI>::OnEnable();
    if (auto* meta = _analytics ? _analytics->MetaOrNull() : nullptr) meta->TrackShopOpen("button_click", "skins_shop", "Skins");
    if (_p.mainWindow) _p.mainWindow->SetActive(true, true);
    if (_p.purchasedWindow) _p.purchasedWindow->SetActive(false, true);
    // Starts the building over on every opening. Items that have a cell keep it and only get their
    // lock and order refreshed.
    _buildStep = 0;
    for (auto* camera : _iconCameras) camera->SetEnabled(true);
    // The mark only rises: with 50 stored and 80 gems it becomes 80, and spending down to 20
    // leaves it at 80.
    if (_diamonds && LocalStorage::GetInt(MaxCurrencyKey, 0) < _diamonds->Value())
        LocalStorage::SetInt(MaxCurrencyKey, _diamonds->Value());
}

void SkinsShopUI::OnDisable() {
    WindowBaseOf<SkinsShopUI>::OnDisable();
    // The pictures cost a draw each only while the shop is open.
    for (auto* camera : _iconCameras) camera->SetEnabled(false);
    if (auto* meta = _analytics ? _analytics->MetaOrNull() : nullptr) meta->TrackShopClose();
}

// Does at once what Update spreads over two frames, from whichever step it has reached. Leaving
// the step at 2 tells Update that nothing remains.
void SkinsShopUI::BuildAllCells() {
    while (_buildStep >= 0 && _buildStep < 2) {
        if (_buildStep == 0 && _skins) BuildTab(*_p.skinsTab, Items(*_skins), _skins->GetSelected());
        if (_buildStep == 1 && _sleds) BuildTab(*_p.sledsTab, Items(*_sleds), _sleds->GetSelected());
        ++_buildStep;
    }
}

void SkinsShopUI::BuildTab(ShopTabUI& tab, const std::vector<ItemData*>& items, std::int32_t selectedId) {
    if (!_p.makeCell) return;
    const auto ordered = OrderForShop(items);
    // A hidden tab is filled too, but must not change the preview, which belongs to the tab on
    // show.
    const bool active = tab.GetGameObject().ActiveInHierarchy();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        ItemData* item = ordered[i];
        ShopItemUI* cell = tab.FindItem(*item);
        if (cell) {
            cell->RefreshLockedState();
        } else {
            cell = &_p.makeCell(tab);
            // The cell's swatch shows the look's own colours.
            Color main{0.8f, 0.8f, 0.8f, 1}, inner{1, 1, 1, 1};
            if (auto* skin = item->AsSkin())
                skin->GetTemplate([&](const Customization::SkinLook& look) {
                    main = {look.coat[0], look.coat[1], look.coat[2], 1};
                    inner = {look.hat[0], look.hat[1], look.hat[2], 1};
                });
            else if (auto* sled = item->AsSled())
                sled->GetTemplate([&](const Customization::SledLook& look) {
                    main = {look.deck[0], look.deck[1], look.deck[2], 1};
                    inner = {look.accent[0], look.accent[1], look.accent[2], 1};
                });
            cell->SetData(*item, main, inner);
            MakeIcon(*cell, *item);
            _connections.push_back(cell->OnClicked.Add([this](ShopItemUI& clicked) { Preview(clicked, true); }));
            tab.AddItem(*cell);
            if (active && item->ID() == selectedId) Preview(*cell, false);
        }
        cell->GetGameObject().SetSiblingIndex(static_cast<int>(i));
    }
    // The sorting may have moved the previewed cell, so its frame is placed anew, and purchases or
    // unlocks since the last visit reach the buttons.
    if (active && _previewItemUI && Tab(_currentTabIndex) == &tab) {
        tab.SetSelectionPosition(*_previewItemUI, false);
        UpdateButtons();
    }
}

// Makes the preview a square as high as the stretch from the name to the buy button. With the name
// at -120 and 60 high and the button at -580 and 96 high, the side is -90 - (-628) = 538. A
// stretch of zero or less leaves the old size.
void SkinsShopUI::FitSkinImage() {
    if (!_p.skinImage || !_p.nameLabel || !_p.buyButton) return;
    auto* name = _p.nameLabel->GetRectTransform();
    auto* buy = _p.buyButton->GetGameObject().GetComponent<Engine::RectTransform>();
    auto* image = _p.skinImage->GetRectTransform();
    if (!name || !buy || !image) return;
    const float top = name->AnchoredPosition().y + name->LocalRect().height * 0.5f;
    const float bottom = buy->AnchoredPosition().y - buy->LocalRect().height * 0.5f;
    const float side = std::max(0.0f, top - bottom);
    if (side > 0) image->SetSizeDelta({side, side});
}

// Refreshes frame, price and affordability on every call, but replaces the model only when the
// cell is a new one. sound is true for a click and false when the shop itself picks the item.
void SkinsShopUI::Preview(ShopItemUI& cell, bool sound) {
    ItemData* data = cell.Data();
    if (!data) return;
    FitSkinImage();
    if (ShopTabUI* tab = Tab(_currentTabIndex)) tab->SetSelectionPosition(cell, false);
    if (_p.buyLabel) {
        _p.buyLabel->SetText("<sprite=0> " + std::to_string(data->Price()));
        // Skins are priced in coins or gems: the price wears the one it is paid in.
        const Engine::Sprite* icon = nullptr;
        if (_p.sprites && data->GetCurrency()) icon = _p.sprites->Find(data->GetCurrency()->Icon());
        // Tag 0 in the label refers to the first sprite of this set, so the set holds the one icon
        // or nothing.
        _p.buyLabel->SetSpriteSet(icon ? std::vector<const Engine::Sprite*>{icon} : std::vector<const Engine::Sprite*>{});
    }
    // The old item's currency must be let go before the new one is followed. Gems are left out
    // because Construct already listens to them.
    _priceCurrency.Release();
    if (Currency* currency = data->GetCurrency(); currency && currency != _diamonds)
        _priceCurrency = currency->OnUpdated.Add([this](std::int32_t, bool) { UpdateButtons(); });
    if (_p.buyButton) _p.buyButton->SetInteractable(data->HaveEnoughtCurrency());
    if (sound && _p.pickSound) AudioExtension::Play(_p.pickSound);
    // The same cell again keeps its model, and with it the turn the player gave it by dragging.
    if (_previewItemUI == &cell) return;
    // Set before PlaceModel, which may get its template at once and reads the item's colour
    // through this pointer.
    _previewItemUI = &cell;
    _disposedAt = -1;
    if (_previewItem) {
        _disposedAt = static_cast<float>(GetTime().GameSeconds());
        _previewItem->Dispose();
        _previewItem = nullptr;
    }
    if (_p.previewHolder) _p.previewHolder->GetTransform().SetLocalRotation({1, 0, 0, 0});
    _imageFade = -1;
    if (_p.skinImage) _p.skinImage->SetColor({1, 1, 1, 0});
    if (_p.nameLabel && _p.nameLabel->GetColor().a <= 0) _labelsFade = 0;
    PlaceModel(*data, ++_previewGeneration);
    if (_p.nameLabel) _p.nameLabel->SetText(data->Name());
    if (_p.descriptionLabel) _p.descriptionLabel->SetText(data->Description());
    UpdateButtons();
}

// Builds the model when its template comes, which may be during this call or much later. It is
// then moved to the preview layer, set by the item's own offset, rotation and scale, and kept so
// that the next Preview can dispose of it.
void SkinsShopUI::PlaceModel(ItemData& data, std::uint64_t generation) {
    auto place = [this, generation](auto build) {
        // A model for an older preview came too late: the newer choice stays.
        if (generation != _previewGeneration || !_p.previewHolder) return;
        const Color colour = PreviewColor();
        _imageTarget = colour;
        const float now = static_cast<float>(GetTime().GameSeconds());
        if (_p.skinImage) {
            // If the old model went less than a frame ago, the image changes over without a fade;
            // a later arrival starts from transparent. With frames of 0.016 s, an answer in the
            // same frame counts 0 and swaps, while one after 0.3 s fades in.
            if (_disposedAt >= 0 && now - _disposedAt < GetTime().DeltaTime()) {
                _p.skinImage->SetColor(colour);
            } else {
                _p.skinImage->SetColor({colour.r, colour.g, colour.b, 0});
                _imageFade = 0;
            }
        }
        IShopItem& item = build(*_p.previewHolder);
        auto& object = item.ModelObject();
        SetLayerBelow(object, _p.previewLayer);
        auto& t = object.GetTransform();
        t.SetLocalPosition(t.LocalPosition() + item.Offset());
        t.SetLocalRotation(t.LocalRotation() * item.Rotation());
        t.SetLocalScale(item.Scale());
        _previewItem = &item;
        item.Pick();
    };
    auto alive = std::weak_ptr<bool>(_alive);
    if (auto* skin = data.AsSkin()) {
        skin->GetTemplate([this, alive, place](const Customization::SkinLook& look) {
            // Tested before place, which uses this: the window may have been destroyed while the
            // template was on its way.
            if (alive.expired()) return;
            place([&](Engine::GameObject& holder) -> IShopItem& { return *BuildRider(holder, look, _p.previewLayer).skin; });
        });
    } else if (auto* sled = data.AsSled()) {
        sled->GetTemplate([alive, place](const Customization::SledLook& look) {
            if (alive.expired()) return;
            place([&](Engine::GameObject& holder) -> IShopItem& { return BuildSled(holder, look); });
        });
    }
}

// Each item gets a small stage of its own beside the others, a camera that draws its model into
// the cell's picture while the shop is open, and its model at rest.
void SkinsShopUI::MakeIcon(ShopItemUI& cell, ItemData& data) {
    if (!_p.iconStage || !_p.wrapTexture) return;
    // Counts up and is not reused, so each stage gets its own place, 12 apart: slot 3 stands at x
    // = 36.
    const int slot = _iconCount++;
    auto& spot = _p.iconStage->CreateChild("Icon" + std::to_string(slot));
    spot.GetTransform().SetLocalPosition({static_cast<float>(slot) * 12.0f, 0, 0});
    auto target = Engine::Texture::CreateRenderTarget(160, 160);
    auto& cameraObject = spot.CreateChild("Camera");
    const bool sled = data.Kind() == Customization::ItemKind::Sled;
    cameraObject.GetTransform().SetLocalPosition(sled ? Engine::Vector3(0, 1.0f, 2.6f) : Engine::Vector3(0, 0.85f, 2.0f));
    cameraObject.GetTransform().SetLocalRotation(
        Engine::Math::LookRotation(sled ? Engine::Vector3(0, -0.35f, -1) : Engine::Vector3(0, -0.1f, -1)));
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    camera.targetTexture = target;
    camera.cullingMask = 1u << _p.previewLayer;
    camera.backgroundColor = {0, 0, 0, 0};
    camera.fieldOfView = 40;
    camera.depth = -11;
    // The cells can also be built while the window is closed; the camera then waits for OnEnable
    // to turn it on.
    camera.SetEnabled(GetGameObject().ActiveInHierarchy());
    _iconCameras.push_back(&camera);
    auto& holder = spot.CreateChild("Model");
    auto alive = std::weak_ptr<bool>(_alive);
    auto place = [this](IShopItem& item) {
        auto& object = item.ModelObject();
        SetLayerBelow(object, _p.previewLayer);
        auto& t = object.GetTransform();
        t.SetLocalPosition(t.LocalPosition() + item.Offset());
        // Turned a little towards the camera, as a picture of it would be.
        t.SetLocalRotation(t.LocalRotation() * item.Rotation() * Engine::Math::EulerDegrees({0, 35, 0}));
        t.SetLocalScale(item.Scale());
    };
    if (auto* skin = data.AsSkin()) {
        skin->GetTemplate([this, alive, place, &holder](const Customization::SkinLook& look) {
            if (alive.expired()) return;
            place(*BuildRider(holder, look, _p.previewLayer).skin);
        });
    } else if (auto* sledData = data.AsSled()) {
        sledData->GetTemplate([alive, place, &holder](const Customization::SledLook& look) {
            if (alive.expired()) return;
            place(BuildSled(holder, look));
        });
    }
    // Given at once, even if the model has yet to arrive: the camera goes on drawing into the
    // texture, so the model appears in the cell by itself.
    cell.SetPicture(_p.wrapTexture(target));
}

Color SkinsShopUI::PreviewColor() const {
    const ItemData* data = _previewItemUI ? _previewItemUI->Data() : nullptr;
    return data && data->IsLockedExclusive() ? ShopItemUI::SilhouetteColor : Color(1, 1, 1, 1);
}

// Shows one of three states for the previewed item: the unlock text, the buy button or the select
// button. Does nothing until an item is previewed, so it can serve as the listener for currency
// changes.
void SkinsShopUI::UpdateButtons() {
    ItemData* data = _previewItemUI ? _previewItemUI->Data() : nullptr;
    if (!data) return;
    // Recoloured only when visible and not fading; otherwise the picture would appear before its
    // model has come.
    if (_imageFade < 0 && _p.skinImage && _p.skinImage->GetColor().a > 0) _p.skinImage->SetColor(PreviewColor());
    const bool lockedExclusive = data->IsLockedExclusive();
    if (_p.unlockLabel) {
        _p.unlockLabel->GetGameObject().SetActive(lockedExclusive);
        if (lockedExclusive) _p.unlockLabel->SetText(data->UnlockDescription());
    }
    if (lockedExclusive) {
        if (_p.buyButton) _p.buyButton->GetGameObject().SetActive(false);
        if (_p.selectButton) _p.selectButton->GetGameObject().SetActive(false);
        return;
    }
    // An item that costs nothing counts as owned even if it was never bought, so it goes straight
    // to the select button.
    const bool owned = data->IsPurchased() || data->Price() <= 0;
    if (_p.buyButton) _p.buyButton->GetGameObject().SetActive(!owned);
    if (_p.selectButton) _p.selectButton->GetGameObject().SetActive(owned);
    if (owned) {
        if (_p.selectButton) _p.selectButton->SetInteractable(!data->IsSelected());
        if (_p.selectLabel) _p.selectLabel->SetText(data->IsSelected() ? "Selected" : "Select");
    } else if (_p.buyButton) {
        _p.buyButton->SetInteractable(data->HaveEnoughtCurrency());
    }
}

void SkinsShopUI::OnClickPurchase() {
    ItemData* data = _previewItemUI ? _previewItemUI->Data() : nullptr;
    if (data && data->Purchase()) {
        if (_p.purchaseSound) AudioExtension::Play(_p.purchaseSound);
        if (_p.mainWindow) _p.mainWindow->SetActive(false);
        if (_p.purchasedWindow) _p.purchasedWindow->SetActive(true);
        if (auto* economy = _analytics ? _analytics->EconomyOrNull() : nullptr)
            economy->CharacterBuy(data->ID(), data->Name(), data->Price());
        if (auto* skin = data->AsSkin())
            EventBus<Customization::SkinPurchasedEvent>::Raise(Customization::SkinPurchasedEvent(*skin));
        if (_previewItem) _previewItem->Pick();
        if (_p.namePurchasedLabel) _p.namePurchasedLabel->SetText(data->Name());
    }
    UpdateButtons();
}

void SkinsShopUI::OnClickUnaffordable() {
    ItemData* data = _previewItemUI ? _previewItemUI->Data() : nullptr;
    if (!data || data->IsPurchased() || data->HaveEnoughtCurrency()) return;
    _notEnoughLeft = NotEnoughSeconds;
    if (_p.notEnoughLabel) {
        std::string name = data->GetCurrency() ? data->GetCurrency()->Name() : std::string("gems");
        // toupper expects values of unsigned char; a plain char could be negative, which is
        // undefined there.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        _p.notEnoughLabel->SetText("NOT ENOUGH " + name);
        _p.notEnoughLabel->GetGameObject().SetActive(true);
    }
    if (!_p.buyButton) return;
    auto* tweens = UI::Tweens::Of(*this);
    auto* rect = _p.buyButton->GetGameObject().GetComponent<Engine::RectTransform>();
    if (!tweens || !rect) return;
    tweens->KillTarget(static_cast<const void*>(rect)); // a running shake puts the button home first
    Engine::Ref<Engine::RectTransform> r(rect);
    // Read after the running shake has been killed; earlier it could be a shaken position, and the
    // button would drift with each press.
    const Vector2 home = rect->AnchoredPosition();
    tweens
        ->Punch([r, home] { return r ? Engine::Vector3(r->AnchoredPosition().x - home.x, 0, 0) : Engine::Vector3(0); },
                [r, home](const Engine::Vector3& v) {
                    if (r) r->SetAnchoredPosition({home.x + v.x, home.y});
                },
                {18, 0, 0}, 0.35f, 8, 0.5f)
        .SetTarget(static_cast<const void*>(rect))
        .OnKill([r, home] {
            if (r) r->SetAnchoredPosition(home);
        });
}

bool SkinsShopUI::ShowsNotEnough() const { return _p.notEnoughLabel && _p.notEnoughLabel->GetGameObject().ActiveSelf(); }

void SkinsShopUI::OnClickSelect() {
    ItemData* data = _previewItemUI ? _previewItemUI->Data() : nullptr;
    if (!data || data->IsSelected()) return;
    if (_p.selectSound) AudioExtension::Play(_p.selectSound);
    data->Select();
    if (_previewItem) _previewItem->Select();
    UpdateButtons();
}

void SkinsShopUI::RotatePreview(Vector2 delta) {
    if (!_p.previewHolder) return;
    auto& t = _p.previewHolder->GetTransform();
    // A drag of 100 to the right turns the holder by -20 degrees about y. Turning the holder, not
    // the model, lets Preview reset it.
    t.SetLocalRotation(t.LocalRotation() * Engine::Math::EulerDegrees({0, -delta.x / 5, 0}));
}

void SkinsShopUI::Update() {
    WindowBaseOf<SkinsShopUI>::Update();
    const float dt = GetTime().DeltaTime();
    // The cells, a tab a frame.
    if (_buildStep >= 0 && _buildStep < 2) {
        if (_buildStep == 0 && _skins) BuildTab(*_p.skinsTab, Items(*_skins), _skins->GetSelected());
        if (_buildStep == 1 && _sleds) BuildTab(*_p.sledsTab, Items(*_sleds), _sleds->GetSelected());
        ++_buildStep;
    }
    if (_notEnoughLeft > 0) {
        _notEnoughLeft -= dt;
        if (_notEnoughLeft <= 0 && _p.notEnoughLabel) _p.notEnoughLabel->GetGameObject().SetActive(false);
    }
    if (_imageFade >= 0 && _p.skinImage) {
        _imageFade += dt;
        // Rises over half a second: 0.25 s in, the alpha is half the target's. Reaching 0.5 s sets
        // the timer to -1, which lets UpdateButtons recolour the image again.
        const float a = std::min(1.0f, _imageFade / 0.5f) * _imageTarget.a;
        _p.skinImage->SetColor({_imageTarget.r, _imageTarget.g, _imageTarget.b, a});
        if (_imageFade >= 0.5f) _imageFade = -1;
    }
    if (_labelsFade >= 0) {
        _labelsFade += dt;
        const float a = std::min(1.0f, _labelsFade / 0.5f);
        for (auto* label : {_p.nameLabel, _p.descriptionLabel})
            if (label) label->SetColor({1, 1, 1, a});
        if (_labelsFade >= 0.5f) _labelsFade = -1;
    }
    if (_currentTabIndex == 1 && _p.previewHolder) {
        auto& t = _p.previewHolder->GetTransform();
        // Thirty degrees a second whatever the frame rate, a full turn in 12 s; on the skins tab
        // the holder keeps the angle the player left.
        t.SetLocalRotation(t.LocalRotation() * Engine::Math::EulerDegrees({0, 30 * dt, 0}));
    }
}

} // namespace Frostmere::UI::Shop
