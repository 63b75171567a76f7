/*
 * Checks how anchors, pivots, offsets, scale and screen changes turn into world rectangles. The
 * tests build a small tree under a canvas, change it, call ui.Refresh() and then compare
 * WorldRect() with rectangles worked out by hand. World y points up, so a rectangle's x and y are
 * its bottom-left corner. Without a scaler, canvas units are pixels; the scaler test covers other
 * factors and the inset for a notch.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/IRectDimensionsListener.h"
#include "engine/ui/SafeArea.h"

using namespace Engine;

namespace {

// Counts the listener calls, so a test can tell a resize from a refresh that changed nothing.
struct SizeWatcher : Component, IRectDimensionsListener {
    int changes = 0;
    void OnRectDimensionsChanged() override { ++changes; }
};

struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expectedWorld; // inside a parent at (100, 200) of 400 × 300
};

} // namespace

TEST_F(UiFixture, RectTransformLayoutsGiveExpectedWorldRects) {
    // Size is the anchor box plus sizeDelta, and position moves the pivot away from the matching
    // point of the anchor box. In the last case the anchors span 200 × 300, so the pivot sits at x
    // = 100 + 0.25 × 200 + 10 = 160 and the left edge at 160 - 0.25 × 200 = 110.
    const LayoutCase cases[] = {
        {"centred fixed", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 325, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {40, 30}, {110, 220, 40, 30}},
        {"top-right, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 60}, {445, 435, 50, 60}},
        {"stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 220, 380, 260}},
        {"stretch wide, top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {100, 420, 400, 80}},
        {"half width, off-centre pivot", {0, 0}, {0.5f, 1}, {0.25f, 0}, {10, 0}, {0, 0}, {110, 200, 200, 300}},
    };
    auto& canvas = PlainCanvas();
    auto& parent = Child(canvas, "Parent");
    parent.Place({0, 0}, {0, 0}, {100, 200}, {400, 300});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rect = Child(parent.GetGameObject(), c.name);
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition(c.position);
        rect.SetSizeDelta(c.sizeDelta);
        ui.Refresh();
        ExpectRect(rect.WorldRect(), c.expectedWorld);
        Vector2 centre = c.expectedWorld.Center();
        EXPECT_TRUE(rect.ContainsWorldPoint(centre));
        EXPECT_FALSE(rect.ContainsWorldPoint(c.expectedWorld.Max() + Vector2(1, 1)));
    }
}

TEST_F(UiFixture, OffsetsMoveOneCornerAndParentScaleCarriesDown) {
    auto& canvas = PlainCanvas();
    auto& parent = Child(canvas, "Parent");
    parent.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    auto& rect = Child(parent.GetGameObject(), "Child");
    // The insets are left, right, top, bottom. Right and top come back negative from OffsetMax,
    // since they point inwards from the upper corner.
    rect.Stretch({10, 20, 30, 40});
    EXPECT_EQ(rect.OffsetMin(), Vector2(10, 40));
    EXPECT_EQ(rect.OffsetMax(), Vector2(-20, -30));
    rect.SetOffsetMax({0, 0});
    EXPECT_EQ(rect.OffsetMin(), Vector2(10, 40)); // the other corner stays
    // With its upper corner on the parent's, the child spans 410..600 by 940..1100 before scaling.
    // Doubling the distances from (500, 1000) gives 320..700 by 880..1200.
    parent.GetTransform().SetLocalScale({2, 2, 1});
    ui.Refresh();
    // Parent spans 400..600 by 900..1100 at scale 1; scaled ×2 about its centre (500, 1000).
    ExpectRect(rect.WorldRect(), {320, 880, 380, 320});
    auto corners = rect.WorldCorners();
    EXPECT_NEAR(corners[1].y, 1200, 0.01f); // top-left is second, as documented
}

TEST_F(UiFixture, CanvasScalerMatchesWidthOrHeightAndSafeAreaInsets) {
    struct ScaleCase {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        Vector2 screen;
        float expected;
    };
    // Against the 1080 × 1920 reference the width ratio is 0.5 and the height ratio 1. A match of
    // 0.5 blends them geometrically, sqrt(0.5 × 1) = 0.7071, not to the average 0.75. Expand takes
    // the smaller ratio and Shrink the larger.
    const ScaleCase cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, {540, 1920}, 0.5f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, {540, 1920}, 1.0f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, {540, 1920}, 0.70710678f},
        {CanvasScaler::ScreenMatchMode::Expand, 0, {540, 1920}, 0.5f},
        {CanvasScaler::ScreenMatchMode::Shrink, 0, {540, 1920}, 1.0f},
    };
    auto& canvas = PlainCanvas();
    auto& scaler = canvas.AddComponent<CanvasScaler>();
    scaler.SetReferenceResolution({1080, 1920});
    auto& safe = Child(canvas, "Safe");
    safe.GetGameObject().AddComponent<SafeArea>();
    auto& corner = Child(safe.GetGameObject(), "TopRight");
    corner.Place({1, 1}, {1, 1}, {0, 0}, {100, 100});
    for (const auto& c : cases) {
        scaler.SetScreenMatchMode(c.mode);
        scaler.SetMatchWidthOrHeight(c.match);
        ui.SetScreen(c.screen, {0, 60, c.screen.x, c.screen.y - 160}); // a notch of 100 on top, 60 below
        ui.Refresh();
        EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), c.expected, 1e-4f);
        // The canvas covers the screen in pixels whatever the scale.
        ExpectRect(canvas.GetComponent<RectTransform>()->WorldRect(), {0, 0, c.screen.x, c.screen.y}, 0.05f);
        ExpectRect(safe.WorldRect(), {0, 60, c.screen.x, c.screen.y - 160}, 0.05f);
        // The corner is 100 canvas units wide, so its pixel size follows the factor: at 0.5 it is
        // 50 pixels and starts at x 490, y 1770, right under the notch.
        float side = 100 * c.expected;
        ExpectRect(corner.WorldRect(), {c.screen.x - side, c.screen.y - 100 - side, side, side}, 0.05f);
    }
}

TEST_F(UiFixture, ElementsHearOfNewSizesOnly) {
    auto& canvas = PlainCanvas();
    auto& stretched = Child(canvas, "Stretched");
    stretched.Stretch({10, 10, 10, 10});
    auto& watcher = stretched.GetGameObject().AddComponent<SizeWatcher>();
    ui.Refresh();
    ui.Refresh();
    EXPECT_EQ(watcher.changes, 0); // the first size and an unchanged one are not news
    // With insets of 10 the width goes from 980 to 780, which is one change.
    ui.SetScreen({800, 2000});
    ui.Refresh();
    EXPECT_EQ(watcher.changes, 1);
    stretched.SetAnchoredPosition({5, 5}); // a move is not a resize
    ui.Refresh();
    EXPECT_EQ(watcher.changes, 1);
}
