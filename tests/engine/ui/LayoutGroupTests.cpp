/*
 * Builds small trees of rects under a canvas, lets the layout components arrange them, and checks
 * the results against sizes and positions worked out by hand. Each test sets up its group and
 * children first, then calls ui.Refresh(), and reads rects only after that, since the refresh is
 * what carries out the layout. Expected positions are measured from the group's top-left corner
 * with y down, through FromTopLeft, while the engine's own rects have y up.
 */
#include "UiFixture.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace Engine;

namespace {

// Rect relative to the group's top-left, y down, as layouts are reasoned about.
Rect FromTopLeft(const RectTransform& group, const RectTransform& child) {
    // Both rects are in world space, so the group's own place on the canvas cancels out. For a
    // group spanning y 0 to 400 and a child whose top edge is at 370, the result is y = 30.
    Rect g = group.WorldRect(), c = child.WorldRect();
    return {c.x - g.x, g.YMax() - c.YMax(), c.width, c.height};
}

} // namespace

TEST_F(UiFixture, VerticalGroupPlacesChildrenWithPaddingSpacingAndAlignment) {
    struct Case {
        const char* name;
        TextAnchor alignment;
        bool controlWidth, expandWidth;
        Rect first, second;
    };
    // Group 300 × 400, padding l10 r20 t30 b40, spacing 5; children preferred 100 × 50 and 60 × 70.
    const Case cases[] = {
        {"upper-left, sizes kept", TextAnchor::UpperLeft, false, false, {10, 30, 100, 50}, {10, 85, 60, 70}},
        {"middle-centre, sizes kept", TextAnchor::MiddleCenter, false, false, {95, 132.5f, 100, 50}, {115, 187.5f, 60, 70}},
        {"lower-right, sizes kept", TextAnchor::LowerRight, false, false, {180, 235, 100, 50}, {220, 290, 60, 70}},
        {"controlled width, expanded", TextAnchor::UpperLeft, true, true, {10, 30, 270, 50}, {10, 85, 270, 70}},
        {"controlled width, preferred", TextAnchor::UpperRight, true, false, {180, 30, 100, 50}, {220, 85, 60, 70}},
    };
    // The padding leaves 270 × 330 inside, and the children with their gap are 50 + 5 + 70 = 125
    // high, so 205 is spare. Middle-centre starts at 30 + 102.5 = 132.5, lower-right at 30 + 205 =
    // 235. Across, each child is aligned by its own width: centred, the first starts at 10 + (270
    // - 100) / 2 = 95.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& canvas = PlainCanvas(c.name);
        auto& group = Child(canvas, "Group");
        group.Place({0, 0}, {0, 0}, {0, 0}, {300, 400});
        auto& layout = group.GetGameObject().AddComponent<VerticalLayoutGroup>();
        layout.SetPadding({10, 20, 30, 40});
        layout.SetSpacing(5);
        layout.SetChildAlignment(c.alignment);
        layout.SetChildControlSize(c.controlWidth, false);
        layout.SetChildForceExpand(c.expandWidth, false);
        RectTransform* children[2];
        Vector2 sizes[2] = {{100, 50}, {60, 70}};
        for (int i = 0; i < 2; ++i) {
            children[i] = &Child(group.GetGameObject(), i == 0 ? "A" : "B");
            // The same numbers are the child's own size and its preferred size, so widths of 100
            // and 60 are expected whether the group keeps sizes or applies the preferred ones.
            // Only the expanded case differs, with 270.
            children[i]->SetSizeDelta(sizes[i]);
            children[i]->GetGameObject().AddComponent<LayoutElement>().SetPreferredSize(sizes[i].x, sizes[i].y);
        }
        // An inactive child and one that ignores layout take no room.
        Child(group.GetGameObject(), "Hidden").GetGameObject().SetActive(false);
        // Counted as another child, this would add at least one more spacing of 5 and shift the
        // middle and lower cases. The upper cases would not show it, as it comes last.
        Child(group.GetGameObject(), "Free").GetGameObject().AddComponent<LayoutElement>().SetIgnoreLayout(true);
        ui.Refresh();
        ExpectRect(FromTopLeft(group, *children[0]), c.first);
        ExpectRect(FromTopLeft(group, *children[1]), c.second);
        // Canvases of earlier cases stay until the test ends, so each is hidden before the next
        // one is built.
        canvas.SetActive(false);
    }
}

TEST_F(UiFixture, HorizontalGroupSharesFreeSpaceByFlexibleWidth) {
    auto& canvas = PlainCanvas();
    auto& group = Child(canvas, "Row");
    group.Place({0, 0}, {0, 0}, {0, 0}, {500, 100});
    auto& layout = group.GetGameObject().AddComponent<HorizontalLayoutGroup>();
    layout.SetPadding({10, 10, 10, 10});
    layout.SetSpacing(20);
    // Width is not force-expanded, so the cell with flexible 0 keeps its 60. Height is, so cells
    // fill the inner 80 instead of their preferred 30.
    layout.SetChildForceExpand(false, true);
    float flexible[3] = {0, 1, 3};
    RectTransform* children[3];
    for (int i = 0; i < 3; ++i) {
        children[i] = &Child(group.GetGameObject(), "Cell");
        auto& element = children[i]->GetGameObject().AddComponent<LayoutElement>();
        element.SetPreferredSize(60, 30);
        element.SetFlexibleSize(flexible[i], -1);
    }
    ui.Refresh();
    // 480 inner - 40 spacing - 180 preferred = 260 spare, split 1:3.
    ExpectRect(FromTopLeft(group, *children[0]), {10, 10, 60, 80});
    // 60 + 260 × 1/4 = 125 wide, starting at 10 + 60 + 20 = 90.
    ExpectRect(FromTopLeft(group, *children[1]), {90, 10, 125, 80});
    // 60 + 260 × 3/4 = 255 wide. It ends at 490, exactly at the right padding.
    ExpectRect(FromTopLeft(group, *children[2]), {235, 10, 255, 80});
}

TEST_F(UiFixture, GridWrapsCellsAndFitterSizesTheContent) {
    auto& canvas = PlainCanvas();
    auto& grid = Child(canvas, "Grid");
    grid.Place({0, 1}, {0, 1}, {0, 0}, {350, 0});
    grid.SetPivot({0, 1});
    auto& layout = grid.GetGameObject().AddComponent<GridLayoutGroup>();
    layout.SetPadding({5, 5, 5, 5});
    layout.SetCellSize({100, 80});
    layout.SetSpacing({10, 20});
    layout.SetChildAlignment(TextAnchor::UpperCenter);
    // The width stays at 350 because the column count is derived from it; only the height, which
    // starts at 0, is fitted to the rows.
    grid.GetGameObject().AddComponent<ContentSizeFitter>().SetFit(ContentSizeFitter::FitMode::Unconstrained,
                                                                  ContentSizeFitter::FitMode::PreferredSize);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(&Child(grid.GetGameObject(), "Cell"));
    ui.Refresh();
    // Three columns fit 340 inner pixels: 3 rows of 80 with 20 between, plus padding.
    EXPECT_NEAR(grid.Size().y, 5 + 80 * 3 + 20 * 2 + 5, 0.01f);
    // Columns take 320 of 340: centred, they start at 5 + 10.
    ExpectRect(FromTopLeft(grid, *cells[0]), {15, 5, 100, 80});
    ExpectRect(FromTopLeft(grid, *cells[4]), {125, 105, 100, 80});
    // The seventh cell is alone in its row yet starts at 15 like the first: the block of columns
    // is centred, not each row. Centred by itself it would start at 125.
    ExpectRect(FromTopLeft(grid, *cells[6]), {15, 205, 100, 80});
}

TEST_F(UiFixture, FitterFollowsWrappedTextHeight) {
    auto builder = Builder();
    auto& canvas = PlainCanvas();
    auto& column = Child(canvas, "Column");
    column.Place({0, 1}, {0, 1}, {0, 0}, {300, 0});
    column.SetPivot({0, 1});
    auto& layout = column.GetGameObject().AddComponent<VerticalLayoutGroup>();
    // The text has to be given the column's full 300 before its height means anything, since the
    // width decides where lines wrap.
    layout.SetChildForceExpand(true, false);
    column.GetGameObject().AddComponent<ContentSizeFitter>().SetFit(ContentSizeFitter::FitMode::Unconstrained,
                                                                    ContentSizeFitter::FitMode::PreferredSize);
    Text& text = builder.CreateText(column.GetGameObject(), "Body", "short", 30);
    ui.Refresh();
    float oneLine = column.Size().y;
    EXPECT_GT(oneLine, 25);
    text.SetText("a much longer sentence that cannot possibly fit on one line of three hundred units");
    ui.Refresh();
    // A ratio to the one-line height, so the check doesn't depend on the font's exact metrics or
    // on where the lines break.
    EXPECT_GT(column.Size().y, oneLine * 2.5f);
    EXPECT_NEAR(text.GetGameObject().GetComponent<RectTransform>()->Size().x, 300, 0.01f);
}
