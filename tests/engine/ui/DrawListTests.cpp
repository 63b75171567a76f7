/*
 * Builds small UI trees and checks what comes out of them at several stages: image meshes, draw
 * lists, rasterised pixels and the graphic found under a pointer. Tests place images with Placed,
 * call Refresh on the fixture's ui and then inspect the result; the mask test also renders through
 * a software backend to read pixels. UI rectangles are y up while the rasteriser's pixels are y
 * down, so a rectangle at the bottom of a 200-pixel screen shows up near pixel row 190. The last
 * two tests cover the object pool and the record of changed texture rows.
 */
#include "UiFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiObjectPool.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiTexture.h"

#include <cmath>

using namespace Engine;

namespace {

// Sums the triangles' areas through half the cross product of two edges. The absolute value makes
// the winding irrelevant, and overlapping triangles count twice, so an expected total also shows
// that a shape is covered without overlap. A mesh with no indices gives 0.
float MeshArea(const UiMesh& mesh) {
    float area = 0;
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// Takes in every vertex, whether or not a triangle uses it. With no vertices the start values
// remain and the rectangle is inside out, so callers should know that the mesh has content.
Rect MeshBounds(const UiMesh& mesh) {
    Vector2 lo{1e9f}, hi{-1e9f};
    for (auto& v : mesh.Vertices()) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    return Rect::MinMax(lo, hi);
}

// Creates a child of parent whose rectangle r is measured in pixels from the parent's bottom-left
// corner, both anchors being there. A child of a mask is therefore placed relative to the mask and
// not to the screen.
Image& Placed(GameObject& parent, const char* name, Rect r, Color color = {1, 1, 1, 1}) {
    auto& rect = parent.CreateChild(name).AddComponent<RectTransform>();
    rect.Place({0, 0}, {0, 0}, r.Min(), r.Size());
    auto& image = rect.GetGameObject().AddComponent<Image>();
    image.SetColor(color);
    return image;
}

} // namespace

TEST_F(UiFixture, ImageTypesProduceTheExpectedGeometry) {
    auto& canvas = PlainCanvas();
    const Sprite* panel = Icons().Find("panel");   // 64 × 64 with 24-pixel borders
    const Sprite* coin = Icons().Find("coin");     // square
    ASSERT_TRUE(panel && coin);
    struct Case {
        const char* name;
        const Sprite* sprite;
        Image::Type type;
        Image::FillMethod method;
        int origin;
        float fill;
        bool preserveAspect;
        float expectedArea;
        Rect expectedBounds; // local space of a 400 × 200 rectangle centred on its pivot
    };
    // The areas follow from the 400 × 200 rectangle. A square sprite that keeps its aspect shrinks
    // to 200 × 200 = 40000, and a quarter fill from the left is 100 × 200 = 20000. The radial
    // quarter covers the top-right quadrant, 200 × 100, as a quarter turn from the top ends on the
    // horizontal axis.
    const Case cases[] = {
        {"simple", coin, Image::Type::Simple, {}, 0, 1, false, 80000, {-200, -100, 400, 200}},
        {"preserve aspect", coin, Image::Type::Simple, {}, 0, 1, true, 40000, {-100, -100, 200, 200}},
        {"sliced", panel, Image::Type::Sliced, {}, 0, 1, false, 80000, {-200, -100, 400, 200}},
        {"fill left 25%",
         coin,
         Image::Type::Filled,
         Image::FillMethod::Horizontal,
         0,
         0.25f,
         false,
         20000,
         {-200, -100, 100, 200}},
        {"fill from top 50%", coin, Image::Type::Filled, Image::FillMethod::Vertical, 1, 0.5f, false, 40000, {-200, 0, 400, 100}},
        {"radial quarter", coin, Image::Type::Filled, Image::FillMethod::Radial360, 0, 0.25f, false, 20000, {0, 0, 200, 100}},
        {"radial whole", coin, Image::Type::Filled, Image::FillMethod::Radial360, 0, 1, false, 80000, {-200, -100, 400, 200}},
        {"radial none", coin, Image::Type::Filled, Image::FillMethod::Radial360, 0, 0, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image& image = Placed(canvas, c.name, {0, 0, 400, 200});
        // Puts local zero at the centre, which the expected bounds rely on.
        image.GetGameObject().GetComponent<RectTransform>()->SetPivot({0.5f, 0.5f});
        image.SetSprite(c.sprite);
        image.SetType(c.type);
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillAmount(c.fill);
        image.SetPreserveAspect(c.preserveAspect);
        ui.Refresh();
        const UiMesh& mesh = image.Mesh(1);
        EXPECT_NEAR(MeshArea(mesh), c.expectedArea, 1);
        // The empty radial case has no bounds to compare, so its area alone is checked.
        if (c.expectedArea > 0) ExpectRect(MeshBounds(mesh), c.expectedBounds, 0.01f);
    }
    // Sliced corners keep the sprite's border size: the first quad is the bottom-left corner.
    Image& sliced = Placed(canvas, "Sliced", {0, 0, 400, 200});
    sliced.SetSprite(panel);
    sliced.SetType(Image::Type::Sliced);
    ui.Refresh();
    const UiMesh& mesh = sliced.Mesh(1);
    // Nine separate quads of four vertices make 36. Vertices 0 and 2 of a quad are opposite
    // corners, so their difference is its size.
    ASSERT_EQ(mesh.Vertices().size(), 36u);
    EXPECT_EQ(mesh.Vertices()[2].position - mesh.Vertices()[0].position, Vector2(24, 24));
}

TEST_F(UiFixture, MasksClipChildrenAndGroupsFadeThem) {
    auto& canvas = PlainCanvas();
    ui.SetScreen({200, 200});
    // A round mask over a red square that overflows it.
    Image& round = Placed(canvas, "Round", {50, 50, 100, 100});
    round.SetSprite(Icons().Find("circle"));
    round.GetGameObject().AddComponent<Mask>().SetShowMaskGraphic(false);
    // Relative to the mask at (50, 50) this starts at the screen's origin and covers all 200 × 200
    // pixels, so any red that is missing was cut by the mask.
    Placed(round.GetGameObject(), "Inside", {-50, -50, 200, 200}, Color(1, 0, 0, 1));
    // A rectangular mask whose child sits half outside, and one wholly outside.
    Image& frame = Placed(canvas, "Frame", {0, 0, 40, 40}, Color(0, 0, 1, 1));
    frame.GetGameObject().AddComponent<RectMask>();
    Placed(frame.GetGameObject(), "Half", {20, 0, 40, 40}, Color(0, 1, 0, 1));
    Image& gone = Placed(frame.GetGameObject(), "Gone", {100, 100, 10, 10}, Color(0, 1, 0, 1));
    // Nested groups multiply their alpha.
    auto& fadeA = canvas.CreateChild("FadeA");
    fadeA.AddComponent<RectTransform>().Stretch();
    fadeA.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& fadeB = fadeA.CreateChild("FadeB");
    fadeB.AddComponent<RectTransform>().Stretch();
    fadeB.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Placed(fadeB, "Faded", {160, 0, 40, 40}, Color(1, 1, 1, 1));

    UiSoftwareRasterizer raster(Color(0, 0, 0, 1));
    ui.SetBackend(&raster);
    ui.Refresh();
    ui.Render(0);
    // The rasteriser is a local while ui belongs to the fixture, so it is detached before it goes
    // out of scope.
    ui.SetBackend(nullptr);
    // Adds up the differences of the three colour channels and ignores alpha.
    auto near = [](Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.05f; };
    // Pixels are y down: the round mask spans x, y 50..150.
    EXPECT_TRUE(near(raster.PixelAt(100, 100), Color(1, 0, 0, 1)));
    // The corner pixel is 45 from the centre on both axes, a distance of about 64, beyond the
    // radius of 50. The pixel at (100, 52) further down is 48 away and so still inside.
    EXPECT_TRUE(near(raster.PixelAt(55, 55), Color(0, 0, 0, 1)));   // the square's corner is cut
    EXPECT_TRUE(near(raster.PixelAt(20, 20), Color(0, 0, 0, 1)));   // outside the mask altogether
    EXPECT_TRUE(near(raster.PixelAt(100, 52), Color(1, 0, 0, 1)));  // just inside the circle's top
    // The rect mask: blue frame, green child only within the frame's 40 × 40.
    EXPECT_TRUE(near(raster.PixelAt(10, 190), Color(0, 0, 1, 1)));
    // The green child starts at x = 20 and would reach 60, but the frame ends at 40: pixel 30 is
    // green and pixel 50 shows the background.
    EXPECT_TRUE(near(raster.PixelAt(30, 190), Color(0, 1, 0, 1)));
    EXPECT_TRUE(near(raster.PixelAt(50, 190), Color(0, 0, 0, 1)));
    // Two nested alphas of 0.5 leave 0.25 of white over black.
    EXPECT_TRUE(near(raster.PixelAt(180, 180), Color(0.25f, 0.25f, 0.25f, 1)));

    const UiDrawList& list = ui.DrawLists().front();
    // Each mask has to lower the stencil as often as it raised it, or whatever is drawn after it
    // would be tested against a leftover level.
    int balance = 0;
    for (const auto& cmd : list.commands) {
        if (cmd.kind == UiDrawCommand::Kind::StencilIncrement) ++balance;
        if (cmd.kind == UiDrawCommand::Kind::StencilDecrement) --balance;
    }
    EXPECT_EQ(balance, 0);
    // Culled graphics are not drawn and take no pointer.
    EXPECT_EQ(ui.DrawnGraphicCount(), 4u);
    EXPECT_NE(ui.RaycastGraphic({105, 95}), &gone);
}

// While nothing draws, a refresh lays out and finds pointer targets at once; the meshes wait for
// whoever asks for the draw lists, and then show the UI as it is by then.
TEST_F(UiFixture, ARefreshNobodySeesLaysOutNowAndMakesMeshesWhenAsked) {
    ui.SetLayoutOnDemand(true);
    auto& canvas = PlainCanvas();
    ui.SetScreen({200, 200});
    Image& image = Placed(canvas, "Square", {10, 10, 50, 50}, Color(0, 0, 1, 1));
    ui.Refresh();
    // Pointer positions are y up like the rectangles, so (30, 30) falls in the square's 10 to 60
    // range.
    EXPECT_EQ(ui.RaycastGraphic({30, 30}), &image);
    EXPECT_EQ(ui.RaycastGraphic({100, 100}), nullptr);
    // Changed after the refresh and with no second one, so finding red below proves that the
    // vertices were made when the lists were asked for; earlier ones would be blue.
    image.SetColor(Color(1, 0, 0, 1));
    const UiDrawList& list = ui.DrawLists().front();
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_FALSE(list.vertices.empty());
    for (const auto& v : list.vertices) EXPECT_EQ(v.color, Color32::From(Color(1, 0, 0, 1)));
    EXPECT_EQ(ui.DrawnGraphicCount(), 1u);
}

TEST_F(UiFixture, NestedCanvasWithItsOwnSortingDrawsAndTakesPointersOnTop) {
    auto& screen = PlainCanvas("Screen", 0);
    auto& hud = PlainCanvas("Hud", 5);
    Image& hudButton = Placed(hud, "Button", {0, 0, 100, 100});
    auto& popupRoot = screen.CreateChild("Popup");
    popupRoot.AddComponent<RectTransform>().Stretch();
    auto& popupCanvas = popupRoot.AddComponent<Canvas>();
    popupCanvas.SetOverrideSorting(true);
    popupCanvas.SetSortOrder(10);
    Image& popupPanel = Placed(popupRoot, "Panel", {50, 50, 100, 100});
    ui.Refresh();
    // One list for each root canvas and one for the popup, which sorts by itself. They are ordered
    // by sort order, so the popup's 10 comes last and on top.
    EXPECT_EQ(ui.DrawLists().size(), 3u);
    EXPECT_EQ(ui.DrawLists().back().sortOrder, 10);
    // This point lies in both the button (0 to 100) and the panel (50 to 150), so the sort order
    // decides; (25, 25) touches just the button.
    EXPECT_EQ(ui.RaycastGraphic({75, 75}), &popupPanel);
    EXPECT_EQ(ui.RaycastGraphic({25, 25}), &hudButton);
    popupCanvas.SetOverrideSorting(false); // back inside its parent's list, under the hud
    ui.Refresh();
    EXPECT_EQ(ui.DrawLists().size(), 2u);
    // The popup now shares the sort order 0 of its parent, below the hud's 5, so the button wins
    // the same point.
    EXPECT_EQ(ui.RaycastGraphic({75, 75}), &hudButton);
}

TEST_F(UiFixture, ObjectPoolReusesReleasedItems) {
    auto& canvas = PlainCanvas();
    int made = 0;
    UiObjectPool pool(canvas, [&](GameObject& parent) -> GameObject& {
        ++made;
        // Placed returns the image, while the pool wants a pointer-free reference to the object.
        // The new item is the parent's last child, so it is fetched from there.
        return *Placed(parent, "Item", {0, 0, 10, 10}).GetGameObject().Parent()->Children().back();
    });
    pool.Prewarm(2);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(pool.PooledCount(), 2u);
    GameObject& a = pool.Get();
    GameObject& b = pool.Get();
    GameObject& c = pool.Get();
    // Two of the three come from the prewarmed stock, and the empty pool makes the third.
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(a.ActiveSelf() && b.ActiveSelf() && c.ActiveSelf());
    pool.Release(b);
    EXPECT_FALSE(b.ActiveSelf());
    // b is the one item in the pool at this point, so Get has to hand it out again instead of
    // making another.
    EXPECT_EQ(&pool.Get(), &b);
    pool.ReleaseAll();
    EXPECT_EQ(pool.ActiveCount(), 0u);
    EXPECT_EQ(pool.PooledCount(), 3u);
    EXPECT_EQ(made, 3);
}

TEST(UiTexture, ChangedRowsSinceGivesTheUnionOrNothingWhenTooFarBack) {
    auto texture = UiTexture::Create(4, 64);
    const std::uint32_t start = texture->Version();
    texture->MarkRowsChanged(10, 12);
    // Ranges exclude their last row and each call raises the version by one. From start the union
    // is 10 to 40, including the untouched rows between; from start + 1 just the second range
    // remains.
    texture->MarkRowsChanged(30, 40);
    int first = -1, last = -1;
    ASSERT_TRUE(texture->ChangedRowsSince(start, first, last));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(last, 40);
    ASSERT_TRUE(texture->ChangedRowsSince(start + 1, first, last));
    EXPECT_EQ(first, 30);
    EXPECT_EQ(last, 40);
    const std::uint32_t afterRows = texture->Version();
    // A full change counts as all rows, 0 to 64, the texture's height.
    texture->MarkChanged();
    ASSERT_TRUE(texture->ChangedRowsSince(afterRows, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 64);
    // A copy many changes behind (or from another texture's future) cannot be patched.
    for (int i = 0; i < 40; ++i) texture->MarkRowsChanged(i, i + 1);
    // False means that the changed rows can't be told, so the caller has to copy the whole
    // texture. Here start is 43 changes back, more than the texture keeps track of.
    EXPECT_FALSE(texture->ChangedRowsSince(start, first, last));
    EXPECT_FALSE(texture->ChangedRowsSince(texture->Version() + 1, first, last));
}
