/*
 * Builds the whole screen in one call, top down: canvas, background, panel, then the panel's
 * children. Positions are in design units with y up, so elements hung from the panel's top have a
 * negative y. Tests find objects by path, such as Canvas/Panel/Claim, and sample pixels at fixed
 * places, so names, sizes and colours here are tied to their expectations. On a 540 × 960 screen
 * the scale is 0.5 and the panel covers 450 × 700 pixels.
 */
#pragma once
// The sample screen: a rewards popup with a title, a line of currencies with inline icons, a
// scroll list of tasks in a rounded (sliced) panel, and two buttons, at a 1080 × 1920 design.
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

#include <string>

namespace SampleScreenColors {
using Engine::Color;
// The packed values read as red, green, blue, alpha from the highest byte down.
const Color Sky = Color::FromRgba8(0x7EC8F2FF);
const Color PanelColor = Color::FromRgba8(0xFFF8EEFF);
const Color Ink = Color::FromRgba8(0x3A3F5CFF);
const Color Green = Color::FromRgba8(0x3CC45AFF);
const Color Orange = Color::FromRgba8(0xFF9A2EFF);
const Color RowColor = Color::FromRgba8(0xE3F1FBFF);
} // namespace SampleScreenColors

namespace Engine {

// The claim button keeps a reference to claims, so the counter must live as long as the button can
// be clicked.
inline void BuildSampleScreen(UiBuilder& b, Scene& scene, int& claims) {
    using namespace SampleScreenColors;
    GameObject& canvas = b.CreateCanvas(scene, "Canvas", {1080, 1920}, 0.5f);
    b.CreateImage(canvas, "Background", "white", Sky).GetGameObject().GetComponent<RectTransform>()->Stretch();

    Image& panel = b.CreateImage(canvas, "Panel", "panel", PanelColor);
    panel.GetGameObject().GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1400});
    panel.GetGameObject().AddComponent<Shadow>().SetEffectDistance({0, -10});
    GameObject& p = panel.GetGameObject();

    Text& title = b.CreateText(p, "Title", "Daily Tasks", 72, Ink);
    title.SetBold(true);
    // Measured down from the panel's top, the title takes 50..150, the wallet 160..230 and the
    // list 260..1020. The buttons start at 1400 - 60 - 150 = 1190.
    title.GetGameObject().GetComponent<RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {0, -50}, {800, 100});

    Text& wallet = b.CreateText(p, "Wallet", "<sprite name=coin> <b>1,250</b>   <sprite name=gem> <color=#8E2BB8>36</color>", 48,
                                Ink);
    wallet.GetGameObject().GetComponent<RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {0, -160}, {800, 70});

    ScrollRect& list = b.CreateScrollView(p, "List", 16);
    list.GetGameObject().GetComponent<RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {0, -260}, {800, 760});
    const char* tasks[] = {"Collect 200 coins", "Jump off 3 ramps", "Open a chest", "Finish 5 runs",
                           "Spin the booster",  "Land a flip",      "Win a ticket", "Visit the store"};
    const char* icons[] = {"coin", "arrow_up", "chest", "star", "arrow_right", "badge", "ticket", "diamond"};
    // The count must match the lengths of both arrays. Eight rows of 150 need at least 1200 units,
    // more than the 760 of the list, so it has something to scroll and clip.
    for (int i = 0; i < 8; ++i) {
        Image& row = b.CreateImage(list.Content()->GetGameObject(), "Row" + std::to_string(i), "panel", RowColor);
        row.GetGameObject().AddComponent<LayoutElement>().SetPreferredSize(-1, 150);
        auto& rowLayout = row.GetGameObject().AddComponent<HorizontalLayoutGroup>();
        // The 20 above and below leave 150 - 40 = 110 units, the height of the icon.
        rowLayout.SetPadding({24, 24, 20, 20});
        rowLayout.SetSpacing(24);
        // Width is not shared out evenly; the label's flexible width below takes what the icon
        // leaves.
        rowLayout.SetChildForceExpand(false, true);
        rowLayout.SetChildAlignment(TextAnchor::MiddleLeft);
        Image& icon = b.CreateImage(row.GetGameObject(), "Icon", icons[i]);
        icon.SetPreserveAspect(true);
        icon.GetGameObject().AddComponent<LayoutElement>().SetPreferredSize(110, 110);
        Text& label = b.CreateText(row.GetGameObject(), "Label", tasks[i], 44, Ink, TextAnchor::MiddleLeft);
        label.GetGameObject().AddComponent<LayoutElement>().SetFlexibleSize(1, -1);
    }

    Button& claim = b.CreateButton(p, "Claim", "Claim", Green, 56);
    // The pivot is the bottom-right corner, 20 left of the panel's centre; the other button
    // mirrors this, which leaves a gap of 40.
    claim.GetGameObject().GetComponent<RectTransform>()->Place({0.5f, 0}, {1, 0}, {-20, 60}, {380, 150});
    claim.OnClick.AddPersistentListener([&claims] { ++claims; });
    // Relies on CreateButton naming its text child "Label".
    Text* claimLabel = claim.GetGameObject().FindChild("Label")->GetComponent<Text>();
    claimLabel->GetGameObject().AddComponent<Outline>().SetEffectColor(Color(0, 0.35f, 0.1f, 0.6f));
    Button& close = b.CreateButton(p, "Close", "Later", Orange, 56);
    close.GetGameObject().GetComponent<RectTransform>()->Place({0.5f, 0}, {0, 0}, {20, 60}, {380, 150});
}

} // namespace Engine
