/*
 * Lays out the shop window from plain objects and hands the parts the window logic needs over in
 * one bundle. Nothing here decides anything about items: buttons, drags and tabs call back into
 * the shop, and cells are made later through a factory stored in the bundle. Pictures are render
 * textures, filled by cameras on stages outside the UI and shown by flipped raw images. The caller
 * gets back a complete but inactive window, which opens when something else activates it.
 */
#include "game/economy/shop/SkinsShopScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/di/IInjectable.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/GridLayoutGroup.h"
#include "game/economy/shop/SkinsIconsFitter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/shop/SkinsShopUI.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/INextSledPreview.h"
#include "game/run/rider/RiderModels.h"
#include "game/run/rider/Sled.h"
#include "engine/di/ContainerBuilder.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/TweenWindow.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

namespace Frostmere::UI::Shop {

using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr Vector2 TopLeft{0, 1}, Top{0.5f, 1}, Left{0, 0.5f}, Center{0.5f, 0.5f}, Right{1, 0.5f}, Bottom{0.5f, 0};

// Turns the preview by a drag over it.
class ShopSkinTouch final : public Engine::Component, public Engine::IDragHandler {
public:
    std::function<void(Vector2)> OnDraged;
    void OnDrag(Engine::PointerEventData& data) override {
        if (OnDraged) OnDraged(data.delta);
    }
    const char* TypeName() const override { return "ShopSkinTouch"; }
};

void OnClick(TweenButton& button, std::function<void()> action) { button._onClick.AddPersistentListener(std::move(action)); }

// The selection frame and the cells' holder go to the tab here, but no cells: those come one by
// one through BuildCell when the shop fills the tab. The tab starts switched off, and SetTab shows
// the one in use.
ShopTabUI& BuildTab(ScreenKit& kit, Engine::GameObject& parent, const char* name) {
    auto& area = kit.Rect(parent, name);
    ScreenKit::Place(area, Center, {0, -80}, {600, 420});
    auto& scroll = area.AddComponent<Engine::ScrollRect>();
    auto& viewport = kit.Rect(area, "Viewport");
    viewport.GetComponent<Engine::RectTransform>()->Stretch();
    viewport.AddComponent<Engine::RectMask>();
    // A clear backing: the wheel between the cells reaches the list, and the keys see it open.
    viewport.AddComponent<Engine::Image>().SetColor({0, 0, 0, 0});
    auto& content = kit.Rect(viewport, "Content");
    auto* contentRect = content.GetComponent<Engine::RectTransform>();
    // Full width and hung from the top edge, so the list grows downwards as the size fitter below
    // raises its height.
    contentRect->SetAnchors({0, 1}, {1, 1});
    contentRect->SetPivot({0.5f, 1});
    contentRect->SetSizeDelta({0, 0});
    auto& grid = content.AddComponent<Engine::GridLayoutGroup>();
    // Four a row, cells half as tall again as wide, fitted to the grid's width once it is laid out.
    const Vector2 cell = SkinsIconsFitter::CellFor(600, 0, 12, 4);
    // A first guess from the area's nominal width: (600 - 3 * 12) / 4 = 141 wide and 211.5 high.
    // The fitter below replaces it with the size for the measured width.
    grid.SetCellSize(cell);
    grid.SetSpacing({12, 12});
    grid.SetConstraint(Engine::GridLayoutGroup::Constraint::FixedColumnCount, 4);
    auto& fitter = content.AddComponent<SkinsIconsFitter>();
    fitter.SetGrid(&grid);
    // The height follows the rows of the grid, which gives the scroll view its range; the width is
    // left to the anchors.
    content.AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::FitMode::Unconstrained,
                                                             Engine::ContentSizeFitter::FitMode::PreferredSize);
    scroll.SetContent(contentRect);
    scroll.SetViewport(viewport.GetComponent<Engine::RectTransform>());
    scroll.SetAxes(false, true);
    // Eight more than the cell on every side, here 157 by 227.5. Once a cell is selected the frame
    // moves onto it and is stretched by the same 8.
    auto& frame = kit.Icon(viewport, "Selection", "panel_outline", {cell.x + 16, cell.y + 16}, Palette::Gold);
    // Lying over the cell's face, the frame would otherwise take the clicks meant for the cell.
    frame.SetRaycastTarget(false);
    auto& tab = area.AddComponent<ShopTabUI>();
    tab.Configure(content, frame.GetGameObject(), scroll, *viewport.GetComponent<Engine::RectTransform>());
    area.SetActive(false);
    return tab;
}

// Makes an empty cell under the tab's holder. The swatch shapes and the picture lie in the same
// place, and ShopItemUI shows one or the other. No item is known yet; SetData gives it one and
// starts the pop-in. The images have pointer hits turned off so that the button beneath gets them.
ShopItemUI& BuildCell(ScreenKit& kit, ShopTabUI& tab) {
    auto& button = kit.Button(*tab.Holder(), "Cell", "", Palette::Paper, Palette::PaperShade, {140, 175}, 20);
    auto& o = button.GetGameObject();
    auto& bg = kit.Icon(o, "Bg", "panel", {120, 120});
    ScreenKit::Place(bg.GetGameObject(), Top, {0, -10}, {120, 120}, {0.5f, 1});
    bg.SetRaycastTarget(false);
    auto& icon = kit.Icon(bg.GetGameObject(), "Icon", "circle", {84, 84});
    ScreenKit::Place(icon.GetGameObject(), Center, {0, 0}, {84, 84});
    icon.SetRaycastTarget(false);
    auto& inner = kit.Icon(bg.GetGameObject(), "Inner", "circle", {36, 36});
    ScreenKit::Place(inner.GetGameObject(), Center, {0, 14}, {36, 36});
    inner.SetRaycastTarget(false);
    auto& pictureObject = kit.Rect(bg.GetGameObject(), "Picture");
    pictureObject.GetComponent<Engine::RectTransform>()->Stretch({4, 4, 4, 4});
    auto& picture = pictureObject.AddComponent<Engine::RawImage>();
    picture.SetFlipVertical(true);
    picture.SetRaycastTarget(false);
    // Hidden until SetPicture gets a texture; a cell without one keeps its swatch.
    pictureObject.SetActive(false);
    auto& name = kit.Label(o, "Name", "", 20, Palette::Ink, true, false);
    ScreenKit::Place(name.GetGameObject(), Bottom, {0, 8}, {136, 34}, {0.5f, 0});
    auto& popIn = o.AddComponent<TweenWindow>();
    popIn.SetHiddenScale({0.5f, 0.5f});
    popIn.SetScaleEase(Engine::Ease::OutBack);
    popIn.SetDuration(0.25f);
    auto& cell = o.AddComponent<ShopItemUI>();
    cell.Configure(&bg, &icon, &inner, &name, &popIn, &picture);
    // The cell and the button sit on one object, so the reference lives as long as the button that
    // uses it.
    OnClick(button, [&cell] { cell.OnClick(); });
    return cell;
}

// Builds the window under the screens layer and its preview stage under stage.
} // namespace

SkinsShopUI& BuildSkinsShop(ScreenKit& kit, Engine::GameObject& layer, Engine::GameObject& stage, Engine::UiSystem* ui) {
    auto& o = kit.Stretch(layer, "SkinsShop");
    // Switched off before the component is added: the shop's Awake reads the parts, which arrive
    // only in Configure on the last lines.
    o.SetActive(false);
    auto& shop = o.AddComponent<SkinsShopUI>();
    shop.SetState(GameState::Shop);
    shop.SetHiddenScale({1, 1});
    shop.SetDuration(0.2f);
    SkinsShopUI::Parts p;

    auto& main = kit.Stretch(o, "Main");
    p.mainWindow = &main.AddComponent<TweenWindow>();
    // The preview: a render texture of a small stage far below the hill.
    auto target = Engine::Texture::CreateRenderTarget(512, 512);
    auto& camera = stage.CreateChild("PreviewCamera");
    camera.GetTransform().SetLocalPosition({0, 0.75f, 2.4f});
    camera.GetTransform().SetLocalRotation(Engine::Math::LookRotation({0, -0.12f, -1}));
    auto& cam = camera.AddComponent<Engine::Camera>();
    cam.targetTexture = target;
    cam.cullingMask = 1u << PreviewLayer;
    cam.backgroundColor = {0.80f, 0.88f, 0.97f, 1};
    cam.depth = -10;
    auto& holder = stage.CreateChild("PreviewHolder");
    p.previewHolder = &holder;
    p.previewLayer = PreviewLayer;
    // The items' pictures: small stages well clear of the preview's camera.
    auto& icons = stage.CreateChild("IconStages");
    // The preview's camera and the icon cameras draw the same layer, so distance is what keeps the
    // items' models out of the big picture.
    icons.GetTransform().SetLocalPosition({200, 0, 0});
    p.iconStage = &icons;
    // Left empty without a UiSystem; the shop then makes no icon stages and the cells keep their
    // swatches.
    if (ui) p.wrapTexture = [ui](std::shared_ptr<Engine::Texture> texture) { return ui->WrapRenderTexture(std::move(texture)); };

    auto& imageObject = kit.Rect(main, "Preview");
    ScreenKit::Place(imageObject, Left, {70, -20}, {440, 440}, {0, 0.5f});
    auto& image = imageObject.AddComponent<Engine::RawImage>();
    if (ui) image.SetTexture(ui->WrapRenderTexture(target));
    image.SetFlipVertical(true);
    p.skinImage = &image;
    imageObject.AddComponent<ShopSkinTouch>().OnDraged = [&shop](Vector2 delta) { shop.RotatePreview(delta); };

    p.nameLabel = &kit.Label(main, "Name", "", 48);
    ScreenKit::Place(p.nameLabel->GetGameObject(), TopLeft, {70, -120}, {440, 60}, {0, 1});
    p.descriptionLabel = &kit.Label(main, "Description", "", 26, Palette::Paper, false);
    ScreenKit::Place(p.descriptionLabel->GetGameObject(), TopLeft, {70, -176}, {440, 40}, {0, 1});
    p.unlockLabel = &kit.Label(main, "Unlock", "", 28, Palette::Gold);
    ScreenKit::Place(p.unlockLabel->GetGameObject(), TopLeft, {70, -590}, {440, 70}, {0, 1});

    // Shares its spot with the Select button; UpdateButtons shows one of them, or neither while
    // the item is locked and the unlock text stands there instead.
    p.buyButton = &kit.Button(main, "Buy", "<sprite=0> 0", Palette::Green, Palette::GreenShade, {300, 96}, 40);
    ScreenKit::Place(p.buyButton->GetGameObject(), TopLeft, {140, -580}, {300, 96}, {0, 1});
    p.buyLabel = p.buyButton->GetGameObject().GetComponentInChildren<Engine::Text>(true);
    p.buyLabel->SetRichText(true);
    p.sprites = kit.Sprites();
    OnClick(*p.buyButton, [&shop] { shop.OnClickPurchase(); });
    // A press on the greyed button still reports here, so a player short of money gets an answer
    // rather than silence.
    p.buyButton->_onClickUninteractable.AddPersistentListener([&shop] { shop.OnClickUnaffordable(); });
    p.notEnoughLabel = &kit.Label(main, "NotEnough", "", 28, Palette::Red);
    ScreenKit::Place(p.notEnoughLabel->GetGameObject(), TopLeft, {70, -536}, {440, 40}, {0, 1});
    p.notEnoughLabel->GetGameObject().SetActive(false);
    p.selectButton = &kit.Button(main, "Select", "Select", Palette::Blue, Palette::BlueShade, {300, 96}, 40);
    ScreenKit::Place(p.selectButton->GetGameObject(), TopLeft, {140, -580}, {300, 96}, {0, 1});
    p.selectLabel = p.selectButton->GetGameObject().GetComponentInChildren<Engine::Text>(true);
    OnClick(*p.selectButton, [&shop] { shop.OnClickSelect(); });

    auto& panel = kit.Panel(main, "Items", {640, 600}, "SKINS SHOP", Palette::Orange);
    ScreenKit::Place(panel, Right, {-60, -20}, {640, 600}, {1, 0.5f});
    auto& skinsTab = kit.Button(panel, "SkinsTab", "SKINS", Palette::Blue, Palette::BlueShade, {200, 64}, 30);
    ScreenKit::Place(skinsTab.GetGameObject(), Top, {-110, -78}, {200, 64}, {0.5f, 1});
    // The numbers are the tab indexes the shop works with: 0 for skins, 1 for sleds.
    OnClick(skinsTab, [&shop] { shop.SetTab(0); });
    auto& sledsTab = kit.Button(panel, "SledsTab", "SLEDS", Palette::Blue, Palette::BlueShade, {200, 64}, 30);
    ScreenKit::Place(sledsTab.GetGameObject(), Top, {110, -78}, {200, 64}, {0.5f, 1});
    OnClick(sledsTab, [&shop] { shop.SetTab(1); });
    p.skinsTab = &BuildTab(kit, panel, "SkinsGrid");
    p.sledsTab = &BuildTab(kit, panel, "SledsGrid");
    // Runs each time the shop meets an item without a cell, after this function has returned, so
    // kit must outlive the window.
    p.makeCell = [&kit = kit](ShopTabUI& tab) -> ShopItemUI& { return BuildCell(kit, tab); };
    using Runtime::Features::Collectables::CollectableSounds;
    p.pickSound = CollectableSounds::Get("shop_pick");
    p.tabSound = CollectableSounds::Get("shop_tab");
    p.selectSound = CollectableSounds::Get("shop_select");
    p.purchaseSound = CollectableSounds::Get("shop_purchase");

    auto& purchased = kit.Stretch(o, "Purchased");
    p.purchasedWindow = &purchased.AddComponent<TweenWindow>();
    auto& card = kit.Panel(purchased, "Card", {560, 360}, "PURCHASED!", Palette::Green);
    ScreenKit::Place(card, Center, {200, 0}, {560, 360});
    p.namePurchasedLabel = &kit.Label(card, "Name", "", 44, Palette::Ink, true, false);
    ScreenKit::Place(p.namePurchasedLabel->GetGameObject(), Center, {0, 10}, {500, 60});
    auto& ok = kit.Button(card, "Ok", "OK", Palette::Green, Palette::GreenShade, {220, 84}, 40);
    ScreenKit::Place(ok.GetGameObject(), Bottom, {0, 30}, {220, 84}, {0.5f, 0});
    // The two pointers are copied because p itself is moved away at the end. This undoes what a
    // purchase did: the card goes and the main part comes back.
    OnClick(ok, [main = p.mainWindow, done = p.purchasedWindow] {
        done->SetActive(false);
        main->SetActive(true);
    });
    purchased.SetActive(false);
    // Takes p by move, so every part has to be filled in above this line.
    shop.Configure(std::move(p));
    return shop;
}

} // namespace Frostmere::UI::Shop
