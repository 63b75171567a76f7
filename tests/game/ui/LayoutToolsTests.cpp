// The span grid's placement on a table of layouts, its sizes and rectangles under a canvas; the
// peel cover's geometry and what it applies at the key points of its progress; the badge
// occlusion's mapping into the badge's square and the cut it makes in a drawn frame.
#include "UiTestFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiTexture.h"
#include "game/ui/layout/MaskPeelCover.h"
#include "game/ui/layout/SpanGridLayoutGroup.h"
#include "game/ui/layout/UIBadgeOcclusion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Frostmere::Runtime::UI;
using Engine::Vector2;

namespace {

// Gives the tools under test a canvas to be laid out on; the grid, peel and badge fixtures add
// their own objects below it.
class LayoutToolsTest : public UiTestFixture {
protected:
    LayoutToolsTest() {
        canvas = &Rect(nullptr, "Canvas");
        canvas->AddComponent<Engine::Canvas>();
    }
    Engine::GameObject* canvas = nullptr;
};

// One child of a grid: its span, pin (-1 free) and order.
struct ChildSpec {
    // The tables fill these by position, so the order of the members matters: {1, 1, 0, 0, -1} is
    // a single cell pinned to column 0, row 0, with order -1.
    int width = 1, height = 1, column = -1, row = -1, order = 0;
    bool item = true;
};

// The expected placements follow the children and not the order in which the grid placed them, so
// a child with a late order still has its entry at its own index.
struct GridCase {
    const char* name;
    int columns;
    std::vector<ChildSpec> children;
    std::vector<GridPlacement> expected; // per child, in child order
    int rows;
};

class SpanGridTest : public LayoutToolsTest {
protected:
    SpanGridLayoutGroup& Grid(int columns, Vector2 size) {
        auto& o = Rect(canvas, "Grid");
        Engine::RectTransform::Of(o)->SetSizeDelta(size);
        auto& grid = o.AddComponent<SpanGridLayoutGroup>();
        grid.SetColumns(columns);
        return grid;
    }
    // A spec with item set to false gets no SpanGridItem, and the rest of its values are then
    // ignored.
    Engine::RectTransform& Child(SpanGridLayoutGroup& grid, const ChildSpec& spec) {
        auto& o = Rect(&grid.GetGameObject(), "Child");
        if (spec.item) {
            auto& item = o.AddComponent<SpanGridItem>();
            item.SetSpan(spec.width, spec.height);
            item.SetPinned(spec.column, spec.row);
            item.SetLayoutOrder(spec.order);
        }
        return *Engine::RectTransform::Of(o);
    }
};

// In the first case the 2x2 takes columns 0 and 1 of both rows, and the single cell takes column
// 2. Row 0 has two columns left, too few for a span of three, so that goes to row 1 from column 2.
// The last case shows that the search starts again from the top for a later child: the wide day
// wraps to row 1, and the next day still fills column 6 of row 0.
TEST_F(SpanGridTest, PlacesChildrenByTheTable) {
    const GridCase cases[] = {
        {"spans fill the first free spot", 5, {{2, 2}, {1, 1}, {3, 1}}, {{{0, 0}, 2, 2}, {{2, 0}, 1, 1}, {{2, 1}, 3, 1}}, 2},
        {"a column span is cut to the columns, a row span never", 3, {{7, 4}, {1, 1}}, {{{0, 0}, 3, 4}, {{0, 4}, 1, 1}}, 5},
        {"a lower order goes first, equal orders keep sibling order",
         4,
         {{1, 1, -1, -1, 2}, {1, 1, -1, -1, 1}, {1, 1, -1, -1, 1}},
         {{{2, 0}, 1, 1}, {{0, 0}, 1, 1}, {{1, 0}, 1, 1}},
         1},
        {"a pinned item placed later overlaps", 4, {{1, 1}, {1, 1, 0, 0}}, {{{0, 0}, 1, 1}, {{0, 0}, 1, 1}}, 1},
        {"a pinned item placed first pushes the other on", 4, {{1, 1}, {1, 1, 0, 0, -1}}, {{{1, 0}, 1, 1}, {{0, 0}, 1, 1}}, 1},
        {"a pin may reach past the last column", 3, {{2, 1, 2, 1}}, {{{2, 1}, 2, 1}}, 2},
        {"a child without an item is one free cell", 2, {{2, 1}, {1, 1, -1, -1, 0, false}}, {{{0, 0}, 2, 1}, {{0, 1}, 1, 1}}, 2},
        {"a wide special day wraps to the next row",
         7,
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1}, {1, 1}},
         {{{0, 0}, 1, 1},
          {{1, 0}, 1, 1},
          {{2, 0}, 1, 1},
          {{3, 0}, 1, 1},
          {{4, 0}, 1, 1},
          {{5, 0}, 1, 1},
          {{0, 1}, 2, 1},
          {{6, 0}, 1, 1}},
         2},
    };
    for (const auto& c : cases) {
        auto& grid = Grid(c.columns, {500, 500});
        std::vector<Engine::RectTransform*> children;
        for (const auto& spec : c.children) children.push_back(&Child(grid, spec));
        // Placement happens during layout, so the results can be read only after the refresh.
        ui.Refresh();
        EXPECT_EQ(grid.Placements(), c.expected) << c.name;
        EXPECT_EQ(grid.RowCount(), c.rows) << c.name;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (auto* item = children[i]->GetGameObject().GetComponent<SpanGridItem>()) {
                // The grid also writes the cell back to the item; a child without an item has
                // nowhere to keep it and is passed over.
                EXPECT_EQ(item->Cell(), c.expected[i].cell) << c.name << " child " << i;
            }
        }
        // The grid is destroyed and a frame of zero length run before the next case builds its
        // own, so no time passes between cases.
        Engine::Destroy(grid.GetGameObject());
        runtime.Frame(0);
    }
}

// Uses four different paddings, and different spacing per axis, so that a mixed-up side or axis
// changes a checked number. The paddings are left 10, right 30, top 20 and bottom 40.
TEST_F(SpanGridTest, SizesAndPlacesRectanglesFromTheTopLeft) {
    auto& grid = Grid(5, {540, 400});
    grid.SetPadding({10, 30, 20, 40});
    grid.SetSpacing({10, 5});
    grid.SetCellHeightRatio(0.5f);
    grid.SetChildAlignment(Engine::TextAnchor::LowerLeft);
    ui.Refresh();
    // Empty: only the padding.
    EXPECT_FLOAT_EQ(grid.PreferredSize(1), 60);
    // Axis 0 is the width, 10 + 30, and axis 1 the height, 20 + 40. Without children no spacing
    // and no cell is counted.
    EXPECT_FLOAT_EQ(grid.PreferredSize(0), 40);

    auto& wide = Child(grid, {2, 2});
    auto& small = Child(grid, {1, 1});
    ui.Refresh();
    EXPECT_FLOAT_EQ(grid.CellWidth(), 92); // (540 - 40 - 40) / 5
    // The height follows from the width through the ratio: 92 * 0.5.
    EXPECT_FLOAT_EQ(grid.CellHeight(), 46);
    // The 2x2 child makes two rows with one gap between them, 97 in all.
    const float gridHeight = 46 * 2 + 5;
    EXPECT_FLOAT_EQ(grid.PreferredSize(1), gridHeight + 60);
    // A span of n cells has n - 1 gaps inside it, so 3 * 92 + 2 * 10 = 296. A span of zero must
    // give 0, where the bare formula would give -10.
    EXPECT_FLOAT_EQ(SpanGridLayoutGroup::GetSpanSize(0, 92, 10), 0);
    EXPECT_FLOAT_EQ(SpanGridLayoutGroup::GetSpanSize(3, 92, 10), 296);
    // Lower alignment: the block sits on the bottom padding.
    const Engine::Rect own = Engine::RectTransform::Of(grid.GetGameObject())->WorldRect();
    // World y grows upwards, while the grid counts rows from the top. The free height is 400 - 97
    // - 60 = 243, so the block starts 263 below the upper edge and ends at 360, leaving the bottom
    // padding of 40.
    const float top = own.YMax() - (20 + (400 - gridHeight - 60));
    const Engine::Rect a = wide.WorldRect(), b = small.WorldRect();
    EXPECT_NEAR(a.x - own.x, 10, 1e-3f);
    // Two cells and the gap between them: 2 * 92 + 10.
    EXPECT_NEAR(a.width, 194, 1e-3f);
    EXPECT_NEAR(a.height, 97, 1e-3f);
    EXPECT_NEAR(a.YMax(), top, 1e-3f);
    // One column step is the cell and its gap, 102. The small child is in column 2, behind the
    // wide one.
    EXPECT_NEAR(b.x - own.x, 10 + 2 * 102, 1e-3f);
    EXPECT_NEAR(b.width, 92, 1e-3f);
    EXPECT_NEAR(b.YMax(), top, 1e-3f);
}

// Zero and negative spans are raised to 1, so an item never takes up less than one cell. A pin
// with one axis still at -1 counts as free, and 0 is a valid index.
TEST(SpanGridItemTest, SpansBelowOneBecomeOneAndPinsNeedBothAxes) {
    SpanGridItem item;
    item.SetSpan(0, -3);
    EXPECT_EQ(item.ColumnSpan(), 1);
    EXPECT_EQ(item.RowSpan(), 1);
    EXPECT_FALSE(item.IsPinned());
    item.SetPinned(2, -1);
    EXPECT_FALSE(item.IsPinned());
    item.SetPinned(2, 0);
    EXPECT_TRUE(item.IsPinned());
    EXPECT_EQ(item.PinnedCell(), (GridCell{2, 0}));
}

// ---- Peel cover ----

TEST(MaskPeelCoverMath, GeometryAndFadeAtTheKeyPoints) {
    // The radius is half the diagonal plus the softness of 64: 70.71 + 64 = 134.71. The distance
    // runs in a straight line from 64 at progress 0 to 2 * 134.71 + 64 = 333.42 at 1, so halfway
    // it is 198.71. The mask's side is 2 * (134.71 + 64) = 397.42.
    const auto half = MaskPeelCover::Measure({100, 100}, 64, 0.5f);
    EXPECT_NEAR(half.radius, 134.71f, 0.01f);
    EXPECT_NEAR(half.maskSize, 397.42f, 0.01f);
    EXPECT_NEAR(half.distance, 198.71f, 0.01f);
    EXPECT_FLOAT_EQ(half.fade, 1);
    EXPECT_FLOAT_EQ(MaskPeelCover::Measure({100, 100}, 64, 0.718f).fade, 1);
    // The fade holds at 1 up to 0.718 and then falls evenly to 0 at the end. At 0.859 half of that
    // last stretch is used: 0.141 / 0.282 = 0.5.
    EXPECT_NEAR(MaskPeelCover::Measure({100, 100}, 64, 0.859f).fade, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(MaskPeelCover::Measure({100, 100}, 64, 1).fade, 0);
    EXPECT_FLOAT_EQ(MaskPeelCover::Measure({100, 100}, 64, 0).distance, 64);
    EXPECT_NEAR(MaskPeelCover::Measure({100, 100}, 64, 1).distance, 2 * 134.71f + 64, 0.02f);
}

// Builds the tree that the cover works on: the surface and the fold are children of the mask and
// move with it, while the content sits beside the mask under the cell and is not clipped by it.
class PeelTest : public LayoutToolsTest {
protected:
    PeelTest() {
        cell = &Rect(canvas, "Cell");
        Engine::RectTransform::Of(*cell)->SetSizeDelta({100, 100});
        auto& maskObject = Rect(cell, "Mask");
        maskImage = &maskObject.AddComponent<Engine::Image>();
        mask = &maskObject.AddComponent<Engine::Mask>();
        auto& surfaceObject = Rect(&maskObject, "Surface");
        surfaceObject.AddComponent<Engine::Image>();
        // This group is not among the parts handed to the cover, yet its alpha has to follow the
        // fade just as the fold's does.
        surfaceGroup = &surfaceObject.AddComponent<Engine::CanvasGroup>();
        auto& foldObject = Rect(&maskObject, "Fold");
        foldObject.AddComponent<Engine::Image>();
        foldGroup = &foldObject.AddComponent<Engine::CanvasGroup>();
        content = &Rect(cell, "Content");
        cover = &cell->AddComponent<MaskPeelCover>();
        MaskPeelCover::Parts parts;
        parts.mask = mask;
        parts.bounds = Engine::RectTransform::Of(*cell);
        parts.surface = Engine::RectTransform::Of(surfaceObject);
        parts.fold = Engine::RectTransform::Of(foldObject);
        // The flap shows the back of the same picture, so the surface is also the source for its
        // size.
        parts.foldSource = parts.surface;
        parts.foldAlpha = foldGroup;
        parts.content = content;
        cover->SetParts(parts);
        surface = parts.surface;
        fold = parts.fold;
        ui.Refresh();
    }
    Engine::RectTransform& MaskRect() const { return *Engine::RectTransform::Of(mask->GetGameObject()); }

    Engine::GameObject *cell = nullptr, *content = nullptr;
    Engine::Image* maskImage = nullptr;
    Engine::Mask* mask = nullptr;
    Engine::CanvasGroup *surfaceGroup = nullptr, *foldGroup = nullptr;
    Engine::RectTransform *surface = nullptr, *fold = nullptr;
    MaskPeelCover* cover = nullptr;
};

// Goes through rest, half way, the fade and both ends in one test, so that each step also has to
// undo what the step before it left behind.
TEST_F(PeelTest, AppliesItsValuesAtTheKeyPoints) {
    // Before any layout the bounds were empty; the retry after a frame does the first application.
    runtime.Frame(1.0 / 30);
    // At rest the mask is off, as nothing needs cutting, and the flap is hidden.
    EXPECT_FALSE(mask->Enabled());
    EXPECT_FALSE(maskImage->Enabled());
    EXPECT_FALSE(fold->GetGameObject().ActiveSelf());
    EXPECT_TRUE(content->ActiveSelf());
    EXPECT_FLOAT_EQ(foldGroup->Alpha(), 1);

    cover->SetProgress(0.5f);
    EXPECT_TRUE(mask->Enabled());
    EXPECT_TRUE(maskImage->Enabled());
    EXPECT_TRUE(fold->GetGameObject().ActiveSelf());
    EXPECT_NEAR(MaskRect().SizeDelta().x, 397.42f, 0.01f);
    // The mask moves up and to the left along the diagonal, about 140.5 units on either axis at
    // this distance.
    EXPECT_NEAR(MaskRect().AnchoredPosition().x, -0.70710677f * 198.71f, 0.01f);
    EXPECT_NEAR(MaskRect().AnchoredPosition().y, 0.70710677f * 198.71f, 0.01f);
    // The mask is turned so that its own up axis points along that diagonal. Moving the surface
    // down by the same distance in the mask's space cancels the mask's movement.
    EXPECT_NEAR(surface->AnchoredPosition().y, -198.71f, 0.01f);
    EXPECT_EQ(surface->SizeDelta(), Vector2(100, 100));
    // The picture does not move on screen: its centre stays on the cell's centre.
    ui.Refresh();
    const Engine::Rect cellRect = Engine::RectTransform::Of(*cell)->WorldRect();
    const auto corners = surface->WorldCorners();
    // Corners 0 and 2 lie opposite each other, so their mean is the centre. The check on corner 0
    // further down shows that the mask's turn is cancelled too, which the centre alone would not
    // reveal.
    const Vector2 centre = (corners[0] + corners[2]) * 0.5f;
    EXPECT_NEAR(centre.x, cellRect.x + 50, 0.05f);
    EXPECT_NEAR(centre.y, cellRect.y + 50, 0.05f);
    EXPECT_NEAR(corners[0].x, cellRect.x, 0.05f);
    // The flap mirrors the picture across the mask's lower edge, flipped.
    EXPECT_EQ(fold->SizeDelta(), Vector2(100, 100));
    // The mask's lower edge is half its size below its centre. Mirroring the surface's y of
    // -distance across it gives -maskSize + distance. Halfway the edge runs through the cell's
    // centre, so the flap and the picture share one position.
    EXPECT_NEAR(fold->AnchoredPosition().y, -397.42f + 198.71f, 0.05f);
    EXPECT_NEAR(fold->GetTransform().LocalScale().y, -1, 1e-4f);

    cover->SetProgress(0.859f);
    EXPECT_NEAR(foldGroup->Alpha(), 0.5f, 1e-3f);
    EXPECT_NEAR(surfaceGroup->Alpha(), 0.5f, 1e-3f);

    // Progress above 1 is held to 1. With the mask switched off again nothing clips the surface,
    // so its zero alpha is what keeps the peeled picture out of sight.
    cover->SetProgress(1.7f);
    EXPECT_FLOAT_EQ(cover->Progress(), 1);
    EXPECT_FALSE(mask->Enabled());
    EXPECT_FALSE(fold->GetGameObject().ActiveSelf());
    EXPECT_FALSE(content->ActiveSelf());
    EXPECT_FLOAT_EQ(surfaceGroup->Alpha(), 0);

    // Values below 0 are held to 0, and going back restores the content and the alpha that the
    // full peel had taken away.
    cover->SetProgress(-2);
    EXPECT_FLOAT_EQ(cover->Progress(), 0);
    EXPECT_TRUE(content->ActiveSelf());
    EXPECT_FLOAT_EQ(surfaceGroup->Alpha(), 1);
}

// The frame after the change covers the retry as well: with no parts, neither the setter nor a
// later frame may touch the mask.
TEST_F(PeelTest, MissingPartsChangeNothing) {
    cover->SetParts({});
    const Vector2 before = MaskRect().SizeDelta();
    cover->SetProgress(0.5f);
    runtime.Frame(1.0 / 30);
    EXPECT_EQ(MaskRect().SizeDelta(), before);
}

// ---- Badge occlusion ----

class BadgeTest : public LayoutToolsTest {
protected:
    // Lays a 50x50 badge over the right half of a red 200x100 image. The texture is white and
    // opaque throughout, so the whole badge square counts as covering. The sprite keeps a plain
    // pointer to the texture, which is why the fixture holds its owner.
    BadgeTest() {
        texture = Engine::UiTexture::Create(4, 4, "badge");
        auto& pixels = texture->MutablePixels();
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 255; // white, opaque
        sprite.texture = texture.get();
        sprite.pixelRect = {0, 0, 4, 4};
        auto& imageObject = Rect(canvas, "Image");
        Engine::RectTransform::Of(imageObject)->SetSizeDelta({200, 100});
        image = &imageObject.AddComponent<Engine::Image>();
        image->SetColor({1, 0, 0, 1});
        occlusion = &imageObject.AddComponent<UIBadgeOcclusion>();
        auto& badgeObject = Rect(canvas, "Badge");
        badgeRect = Engine::RectTransform::Of(badgeObject);
        badgeRect->SetSizeDelta({50, 50});
        badgeRect->SetAnchoredPosition({50, 0}); // over the image's right half, its middle
        badge = &badgeObject.AddComponent<Engine::Image>();
        badge->SetEnabled(false); // only its shape matters here: the cut shows through
        ui.Refresh();
    }
    std::shared_ptr<Engine::UiTexture> texture;
    Engine::Sprite sprite;
    Engine::Image *image = nullptr, *badge = nullptr;
    Engine::RectTransform* badgeRect = nullptr;
    UIBadgeOcclusion* occlusion = nullptr;
};

// The mapping turns the image's local points into 0..1 coordinates across the badge's square: x
// becomes (x - 25) / 50 and y becomes (y + 25) / 50. It exists as soon as a badge is set, but the
// image is cut only when the badge also has a sprite.
TEST_F(BadgeTest, MapsTheImageIntoTheBadgeSquare) {
    EXPECT_FALSE(occlusion->Mapping());
    occlusion->SetBadge(badge);
    const auto m = occlusion->Mapping();
    ASSERT_TRUE(m);
    // The last component is 1 so that the matrix's translation applies and not just its scale.
    auto at = [&](Vector2 local) { return Vector2(*m * Engine::Vector4(local, 0, 1)); };
    // Image local space is around its centre; the badge's square spans (25..75, -25..25) there.
    EXPECT_NEAR(at({25, -25}).x, 0, 1e-5f);
    EXPECT_NEAR(at({25, -25}).y, 0, 1e-5f);
    EXPECT_NEAR(at({75, 25}).x, 1, 1e-5f);
    EXPECT_NEAR(at({75, 25}).y, 1, 1e-5f);
    EXPECT_NEAR(at({50, 0}).x, 0.5f, 1e-5f);

    // Without a sprite the image keeps drawing whole; with one its mesh carries the coordinates.
    ui.Refresh();
    EXPECT_EQ(image->Occlusion(), nullptr);
    badge->SetSprite(&sprite);
    // The new sprite is picked up in the component's frame work, so a frame must run before the
    // image shows the occlusion.
    runtime.Frame(1.0 / 30);
    ASSERT_NE(image->Occlusion(), nullptr);
    EXPECT_EQ(image->Occlusion()->texture, texture.get());
    const auto& mesh = image->Mesh(1);
    // One extra coordinate per vertex is required. Points outside the badge get values outside
    // 0..1; the image's left edge at -100 maps to -2.5.
    ASSERT_EQ(mesh.Extra().size(), mesh.Vertices().size());
    for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) {
        const Vector2 expected = at(mesh.Vertices()[i].position);
        EXPECT_NEAR(mesh.Extra()[i].x, expected.x, 1e-4f);
        EXPECT_NEAR(mesh.Extra()[i].y, expected.y, 1e-4f);
    }
    EXPECT_TRUE(occlusion->HasMapping());

    // The same badge again keeps the mapping; the badge moving rewrites it.
    occlusion->SetBadge(badge);
    EXPECT_TRUE(occlusion->HasMapping());
    badgeRect->SetAnchoredPosition({0, 0});
    ui.Refresh();
    runtime.Frame(1.0 / 30);
    // With the badge moved to the middle, the image's centre maps to the badge's centre, 0.5.
    // Under the old mapping it would have been -0.5.
    EXPECT_NEAR(Vector2(occlusion->ImageToBadge() * Engine::Vector4(0, 0, 0, 1)).x, 0.5f, 1e-4f);

    // Switching the component off has to take the occlusion off the image, or the cut would stay.
    occlusion->SetEnabled(false);
    EXPECT_EQ(image->Occlusion(), nullptr);
}

// Checks the result in pixels, since a correct mapping alone does not prove that the drawing uses
// it.
TEST_F(BadgeTest, TheDrawnImageIsCutWhereTheBadgeCoversIt) {
    occlusion->SetBadge(badge);
    badge->SetSprite(&sprite);
    runtime.Frame(1.0 / 30);
    Engine::UiSoftwareRasterizer raster;
    ui.SetBackend(&raster);
    ui.Refresh();
    ui.Render(0);
    // Screen 1280x720, image centred: its left half red, where the badge sits cleared.
    const Engine::Color left = raster.PixelAt(640 - 60, 360);
    const Engine::Color covered = raster.PixelAt(640 + 50, 360);
    const Engine::Color right = raster.PixelAt(640 + 90, 360);
    EXPECT_GT(left.r, 0.9f);
    EXPECT_LT(covered.r, 0.05f);
    EXPECT_GT(right.r, 0.9f);
    // The rasterizer is a local that ends before the interface system does, so the backend pointer
    // must be taken back first.
    ui.SetBackend(nullptr);
}

} // namespace
