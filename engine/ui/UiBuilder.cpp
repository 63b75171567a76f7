/*
 * Assembles ready-wired controls out of game objects and components. CreateRect is the base step,
 * CreateImage and CreateText add one graphic to it, and the larger controls combine these and then
 * hand the parts to the controlling component. The builder keeps no record of what it makes: the
 * objects hang in the scene's tree, and the returned references are into it. Control sprites are
 * looked up by fixed names such as "button" and "panel", which the atlas has to supply.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Engine {

// Null both without an atlas and when the atlas has no such name.
const Sprite* UiBuilder::FindSprite(std::string_view name) const { return _sprites ? _sprites->Find(name) : nullptr; }

GameObject& UiBuilder::CreateCanvas(Scene& scene, std::string name, Vector2 reference, float match, int sortOrder, int layer) {
    GameObject& root = scene.CreateObject(std::move(name));
    root.AddComponent<RectTransform>();
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetSortOrder(sortOrder);
    canvas.SetLayer(layer);
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.SetReferenceResolution(reference);
    scaler.SetMatchWidthOrHeight(match);
    return root;
}

GameObject& UiBuilder::CreateRect(GameObject& parent, std::string name) {
    GameObject& o = parent.CreateChild(std::move(name));
    o.AddComponent<RectTransform>();
    return o;
}

Image& UiBuilder::CreateImage(GameObject& parent, std::string name, std::string_view spriteName, Color color) {
    auto& image = CreateRect(parent, std::move(name)).AddComponent<Image>();
    const Sprite* sprite = FindSprite(spriteName);
    // A name that is not found still gives an image, with a null sprite and the requested color.
    image.SetSprite(sprite);
    if (sprite && sprite->HasBorder()) image.SetType(Image::Type::Sliced);
    image.SetColor(color);
    return image;
}

Text& UiBuilder::CreateText(GameObject& parent, std::string name, std::string content, float size, Color color,
                            TextAnchor alignment) {
    auto& text = CreateRect(parent, std::move(name)).AddComponent<Text>();
    text.SetFont(_font);
    // The text stores this as a plain pointer, so the atlas must outlive every text made here; the
    // font is shared and needs no such care.
    text.SetSpriteAtlas(_sprites);
    text.SetText(std::move(content));
    text.SetFontSize(size);
    text.SetColor(color);
    text.SetAlignment(alignment);
    // Keeps labels out of raycasts, so the pointer hits the graphic behind them. A caller who
    // wants the text itself to be hit has to turn this on again.
    text.SetRaycastTarget(false);
    return text;
}

Button& UiBuilder::CreateButton(GameObject& parent, std::string name, std::string label, Color color, float fontSize) {
    Image& background = CreateImage(parent, std::move(name), "button", color);
    GameObject& o = background.GetGameObject();
    auto& button = o.AddComponent<Button>();
    button.SetTargetGraphic(&background);
    Text& text = CreateText(o, "Label", std::move(label), fontSize);
    text.SetBold(true);
    // Stretched rather than sized, so the label follows whatever size the caller later gives the
    // button.
    text.GetGameObject().GetComponent<RectTransform>()->Stretch({16, 16, 6, 14});
    return button;
}

Toggle& UiBuilder::CreateToggle(GameObject& parent, std::string name, std::string label, float fontSize) {
    GameObject& o = CreateRect(parent, std::move(name));
    // An invisible image over the whole row, so the label takes clicks too.
    o.AddComponent<Image>().SetColor(Color(1, 1, 1, 0));
    auto& toggle = o.AddComponent<Toggle>();
    Image& box = CreateImage(o, "Box", "panel", Color(1, 1, 1, 1));
    box.GetGameObject().GetComponent<RectTransform>()->Place({0, 0.5f}, {0, 0.5f}, {0, 0}, {64, 64});
    // A child of the box, so it moves with it; only the check is shown and hidden, the box stays.
    Image& check = CreateImage(box.GetGameObject(), "Check", "check", Color::FromRgba8(0x2EB85CFF));
    check.GetGameObject().GetComponent<RectTransform>()->Stretch({6, 6, 6, 6});
    check.SetRaycastTarget(false);
    Text& text = CreateText(o, "Label", std::move(label), fontSize, Color(1, 1, 1, 1), TextAnchor::MiddleLeft);
    // The box is 64 wide, so an inset of 80 leaves a gap of 16 before the label.
    text.GetGameObject().GetComponent<RectTransform>()->Stretch({80, 0, 0, 0});
    toggle.SetTargetGraphic(&box);
    // Applies the toggle's state at once: a new toggle is off, so the check mark starts disabled.
    toggle.SetGraphic(&check);
    return toggle;
}

Slider& UiBuilder::CreateSlider(GameObject& parent, std::string name, Color fillColor) {
    GameObject& o = CreateRect(parent, std::move(name));
    auto& slider = o.AddComponent<Slider>();
    Image& track = CreateImage(o, "Track", "pill", Color(0, 0, 0, 0.25f));
    track.GetGameObject().GetComponent<RectTransform>()->Stretch({0, 0, 8, 8});
    GameObject& area = CreateRect(o, "FillArea");
    // The same 12, 12 insets as HandleArea below, so that the fill and the handle run over the
    // same span; change them together.
    area.GetComponent<RectTransform>()->Stretch({12, 12, 8, 8});
    Image& fill = CreateImage(area, "Fill", "pill", fillColor);
    auto* fillRect = fill.GetGameObject().GetComponent<RectTransform>();
    fillRect->Stretch();
    fill.SetRaycastTarget(false);
    GameObject& handleArea = CreateRect(o, "HandleArea");
    handleArea.GetComponent<RectTransform>()->Stretch({12, 12, 0, 0});
    Image& handle = CreateImage(handleArea, "Handle", "circle", Color(1, 1, 1, 1));
    auto* handleRect = handle.GetGameObject().GetComponent<RectTransform>();
    // Anchored over the full height of its area, so the size delta of 0 keeps that height while 48
    // sets the width.
    handleRect->SetAnchors({0, 0}, {0, 1});
    handleRect->SetSizeDelta({48, 0});
    slider.SetFillRect(fillRect);
    slider.SetHandleRect(handleRect);
    slider.SetTargetGraphic(&handle);
    return slider;
}

ScrollRect& UiBuilder::CreateScrollView(GameObject& parent, std::string name, float spacing) {
    // Fully transparent, but it gives the pointer something to hit in the gaps between rows.
    Image& background = CreateImage(parent, std::move(name), "white", Color(0, 0, 0, 0));
    GameObject& o = background.GetGameObject();
    auto& scroll = o.AddComponent<ScrollRect>();
    GameObject& viewport = CreateRect(o, "Viewport");
    viewport.GetComponent<RectTransform>()->Stretch();
    viewport.AddComponent<RectMask>();
    GameObject& content = CreateRect(viewport, "Content");
    auto* contentRect = content.GetComponent<RectTransform>();
    // Anchored to the viewport's top edge with the pivot at the top, so the content grows
    // downwards as rows are added and the first row stays in place. The width follows the
    // viewport, as the size delta is 0.
    contentRect->SetAnchors({0, 1}, {1, 1});
    contentRect->SetPivot({0.5f, 1});
    contentRect->SetSizeDelta({0, 0});
    auto& layout = content.AddComponent<VerticalLayoutGroup>();
    layout.SetSpacing(spacing);
    layout.SetChildForceExpand(true, false);
    // Only the height is fitted to the rows; fitting the width too would compete with the anchors.
    content.AddComponent<ContentSizeFitter>().SetFit(ContentSizeFitter::FitMode::Unconstrained,
                                                     ContentSizeFitter::FitMode::PreferredSize);
    scroll.SetContent(contentRect);
    scroll.SetViewport(viewport.GetComponent<RectTransform>());
    scroll.SetAxes(false, true);
    return scroll;
}

} // namespace Engine
