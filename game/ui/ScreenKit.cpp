/*
 * Builds the widgets of the screens out of sprites and text. Rect and the builder create the
 * objects, and Panel and the buttons stack images in them, the darker drop first and the face
 * after it. The At variants build a widget and hand it to Place, which sets anchor, pivot,
 * position and size together. For a popup, PopupPanel makes the sleeping panel, the Popup template
 * adds the component and the content, and CloseButton comes last.
 */
#include "game/ui/ScreenKit.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/ui/TweenButton.h"

namespace Frostmere::UI {

using Engine::Vector2;

Engine::GameObject& ScreenKit::Rect(Engine::GameObject& parent, std::string name) {
    return _builder.CreateRect(parent, std::move(name));
}

Engine::GameObject& ScreenKit::Stretch(Engine::GameObject& parent, std::string name) {
    auto& o = Rect(parent, std::move(name));
    o.GetComponent<Engine::RectTransform>()->Stretch();
    return o;
}

// The object must already have a RectTransform.
Engine::RectTransform& ScreenKit::Place(Engine::GameObject& object, Vector2 anchor, Vector2 position, Vector2 size,
                                        Vector2 pivot) {
    auto* rect = object.GetComponent<Engine::RectTransform>();
    // A negative pivot x means none was given, and the anchor serves as the pivot: anchored at {1,
    // 1}, the widget's own top-right corner sits at the position. Only x is tested, so the default
    // of {-1, -1} works as the marker.
    rect->Place(anchor, pivot.x < 0 ? anchor : pivot, position, size);
    return *rect;
}

Engine::Text& ScreenKit::Label(Engine::GameObject& parent, std::string name, std::string text, float size, Engine::Color color,
                               bool bold, bool shadow) {
    auto& label = _builder.CreateText(parent, std::move(name), std::move(text), size, color);
    label.SetBold(bold);
    // One line that shrinks to its box rather than wrapping into its neighbours.
    label.SetWrap(false);
    // The floor is half the asked size: a label of 48 shrinks no further than 24.
    label.SetBestFit(true, size * 0.5f, size);
    if (shadow) {
        auto& drop = label.GetGameObject().AddComponent<Engine::Shadow>();
        drop.SetEffectColor({0.05f, 0.10f, 0.20f, 0.45f});
        drop.SetEffectDistance({0, -3});
    }
    return label;
}

Engine::Image& ScreenKit::Icon(Engine::GameObject& parent, std::string name, std::string_view sprite, Vector2 size,
                               Engine::Color color) {
    auto& image = _builder.CreateImage(parent, std::move(name), sprite, color);
    image.SetPreserveAspect(true);
    // Icons lie over buttons, and the tap has to reach the graphic beneath that the button listens
    // on.
    image.SetRaycastTarget(false);
    image.GetRectTransform()->SetSizeDelta(size);
    return image;
}

Engine::GameObject& ScreenKit::Panel(Engine::GameObject& parent, std::string name, Vector2 size, std::string title,
                                     Engine::Color band) {
    auto& root = Rect(parent, std::move(name));
    Place(root, {0.5f, 0.5f}, {0, 0}, size);
    auto& drop = _builder.CreateImage(root, "Drop", "panel", {0.05f, 0.10f, 0.22f, 0.35f});
    // Negative insets reach outside the panel. The last one is the bottom, as in Button's face, so
    // the drop hangs 14 units below the panel and shows as its shadow.
    drop.GetRectTransform()->Stretch({-2, -2, 10, -14});
    drop.SetRaycastTarget(false);
    auto& face = _builder.CreateImage(root, "Face", "panel", Palette::Paper);
    face.GetRectTransform()->Stretch();
    // Without a title there is no band at all, and the face is left free up to its top edge.
    if (!title.empty()) {
        auto& header = _builder.CreateImage(root, "Header", "panel", band);
        header.SetRaycastTarget(false);
        auto* rect = header.GetRectTransform();
        // Anchored along the whole top edge, the band takes its width from the panel, so the 0 in
        // the size delta means full width and 96 is its height. The pivot on the top edge makes it
        // hang down from there.
        rect->SetAnchors({0, 1}, {1, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetAnchoredPosition({0, 0});
        rect->SetSizeDelta({0, 96});
        auto& text = Label(header.GetGameObject(), "Title", std::move(title), 48);
        text.GetRectTransform()->Stretch({20, 20, 6, 10});
    }
    return root;
}

Engine::GameObject& ScreenKit::Pill(Engine::GameObject& parent, std::string name, Vector2 size) {
    auto& image = _builder.CreateImage(parent, std::move(name), "pill", Palette::Chip);
    image.GetRectTransform()->SetSizeDelta(size);
    // A pill only shows something, so a tap on it goes through to what lies behind.
    image.SetRaycastTarget(false);
    return image.GetGameObject();
}

TweenButton& ScreenKit::Button(Engine::GameObject& parent, std::string name, std::string caption, Engine::Color face,
                               Engine::Color shade, Vector2 size, float fontSize) {
    auto& root = Rect(parent, std::move(name));
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta(size);
    auto& shadow = _builder.CreateImage(root, "Shadow", "button", shade);
    shadow.GetRectTransform()->Stretch();
    auto& faceImage = _builder.CreateImage(root, "Face", "button", face);
    // The face stands 12 units above its drop; pressed, it sinks onto it.
    faceImage.GetRectTransform()->Stretch({0, 0, 0, 12});
    faceImage.SetRaycastTarget(false);
    // The drop fills the whole root and stays still while the face moves, so the area that takes
    // the tap does not shift under the finger during a press.
    shadow.SetRaycastTarget(true);
    Engine::Text* label = nullptr;
    if (!caption.empty()) {
        // The caption is a child of the face and so sinks with it.
        label = &Label(faceImage.GetGameObject(), "Label", std::move(caption), fontSize);
        label->GetRectTransform()->Stretch({12, 12, 4, 8});
        label->SetBestFit(true, fontSize * 0.5f, fontSize);
    }
    auto& button = root.AddComponent<TweenButton>();
    button.SetTargetGraphic(&shadow);
    // The second colour lies 35% of the way from face to shade: for Palette::Green the green
    // channel goes from 0.80 to 0.723, with the shade at 0.58.
    TweenButton::SelectableColor colors{face, LerpColor(face, shade, 0.35f), {0.72f, 0.74f, 0.78f, 1}};
    // The offset matches the face's bottom inset of 12; change one and the other has to follow, or
    // the pressed face misses its drop.
    button.Setup(&faceImage, &shadow, label, colors, {0, -12});
    return button;
}

TweenButton& ScreenKit::RoundButton(Engine::GameObject& parent, std::string name, std::string_view icon, Engine::Color face,
                                    Engine::Color shade, float diameter, std::string caption) {
    auto& root = Rect(parent, std::move(name));
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({diameter, diameter});
    auto& shadow = _builder.CreateImage(root, "Shadow", "circle", shade);
    shadow.GetRectTransform()->Stretch();
    auto& faceImage = _builder.CreateImage(root, "Face", "circle", face);
    // Same build as Button with a lower step: the inset of 8 here pairs with the offset of -8
    // given to Setup below.
    faceImage.GetRectTransform()->Stretch({0, 0, 0, 8});
    faceImage.SetRaycastTarget(false);
    Engine::Image* iconImage = nullptr;
    if (!icon.empty()) {
        iconImage = &Icon(faceImage.GetGameObject(), "Icon", icon, {diameter * 0.5f, diameter * 0.5f});
        // These insets replace the size given to Icon. At a diameter of 100 the face is 100 by 92,
        // which leaves the icon a box of 52 by 44, and the kept aspect fits the picture inside it.
        iconImage->GetRectTransform()->Stretch({diameter * 0.24f, diameter * 0.24f, diameter * 0.22f, diameter * 0.26f});
    }
    Engine::Text* label = nullptr;
    if (!caption.empty()) {
        label = &Label(faceImage.GetGameObject(), "Label", std::move(caption),
                       caption.size() <= 2 ? diameter * 0.5f : diameter * 0.26f);
        label->GetRectTransform()->Stretch({6, 6, 4, 8});
    }
    auto& button = root.AddComponent<TweenButton>();
    button.SetTargetGraphic(&shadow);
    TweenButton::SelectableColor colors{face, LerpColor(face, shade, 0.35f), {0.72f, 0.74f, 0.78f, 1}};
    button.Setup(&faceImage, &shadow, label, colors, {0, -8});
    // Null when no icon was named, as the label given to Setup is null without a caption.
    button.SetIcon(iconImage);
    return button;
}

Engine::Text& ScreenKit::LabelAt(Engine::GameObject& parent, std::string name, std::string text, float fontSize,
                                 const Placement& at, Engine::Color color, bool bold, bool shadow) {
    auto& label = Label(parent, std::move(name), std::move(text), fontSize, color, bold, shadow);
    // Label itself sets no box; the size given here is the one its text shrinks to fit.
    Place(label.GetGameObject(), at);
    return label;
}

Engine::Image& ScreenKit::IconAt(Engine::GameObject& parent, std::string name, std::string_view sprite, const Placement& at,
                                 Engine::Color color) {
    auto& image = Icon(parent, std::move(name), sprite, at.size, color);
    Place(image.GetGameObject(), at);
    return image;
}

Engine::GameObject& ScreenKit::PillAt(Engine::GameObject& parent, std::string name, const Placement& at) {
    auto& pill = Pill(parent, std::move(name), at.size);
    Place(pill, at);
    return pill;
}

TweenButton& ScreenKit::ButtonAt(Engine::GameObject& parent, std::string name, std::string caption, Engine::Color face,
                                 Engine::Color shade, const Placement& at, float fontSize) {
    auto& button = Button(parent, std::move(name), std::move(caption), face, shade, at.size, fontSize);
    // Place writes the root's size again from the same placement, so it agrees with the one Button
    // was built with.
    Place(button.GetGameObject(), at);
    return button;
}

TweenButton& ScreenKit::CloseButton(Engine::GameObject& panel) {
    constexpr float Diameter = 76;
    auto& close = RoundButton(panel, "Close", "close", Palette::Red, Palette::RedShade, Diameter);
    // With the pivot on its own top-right corner, the offset of 14 pushes the button past the
    // panel's corner to the right and upwards, leaving 62 of its 76 units over the panel each way.
    Place(close.GetGameObject(), {Anchor::TopRight, {14, 14}, {Diameter, Diameter}, Anchor::TopRight});
    return close;
}

Engine::GameObject& ScreenKit::PopupPanel(Engine::GameObject& layer, const PopupLook& look) {
    auto& panel = Panel(layer, look.id, look.size, look.title, look.band);
    // Panel has centred it at {0, 0}; this second placing moves it to where the look wants it, by
    // default 10 units below the centre.
    Place(panel, {Anchor::Center, look.at, look.size});
    // Put to sleep before Popup adds the component and its content, so both are built on an
    // inactive panel and nothing shows until the popup is opened.
    panel.SetActive(false);
    return panel;
}

} // namespace Frostmere::UI
