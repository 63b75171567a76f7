#include "SampleScreen.h"
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiTestDriver.h"

#include <filesystem>

using namespace Engine;

namespace {

using namespace SampleScreenColors;

float Distance(const Color& a, const Color& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Counts pixels of a region (y down) that are far from a colour: ink on a background.
int CountDifferent(const UiSoftwareRasterizer& image, int x, int y, int w, int h, const Color& background) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) n += Distance(image.PixelAt(i, j), background) > 0.6f ? 1 : 0;
    return n;
}

} // namespace

// A rewards popup: title, a line of currencies with inline icons, a scroll list of tasks in a
// rounded (sliced) panel, and two buttons. Drawn on the CPU at 540 × 960 (half the design size).
class SampleScreen : public UiFixture {
protected:
    void Build() {
        UiBuilder b = Builder();
        BuildSampleScreen(b, scene, claims);
    }

    UiSoftwareRasterizer Draw() {
        UiSoftwareRasterizer raster(Color(0, 0, 0, 1));
        ui.SetBackend(&raster);
        ui.Refresh();
        ui.Render(0);
        ui.SetBackend(nullptr);
        return raster;
    }

    int claims = 0;
};

TEST_F(SampleScreen, RendersHeadlessAndLooksRightInRegions) {
    ui.SetScreen({540, 960});
    Build();
    UiSoftwareRasterizer image = Draw();
    ASSERT_EQ(image.Width(), 540);
    ASSERT_EQ(image.Height(), 960);
    std::filesystem::path png = std::filesystem::path(BRINDLE_TEST_OUTPUT_DIR) / "ui-sample-screen.png";
    ASSERT_TRUE(image.WritePng(png)) << png;

    // Regions in screen pixels, y down. The panel spans x 45..495, y 130..830.
    EXPECT_LT(Distance(image.MeanColor(2, 2, 30, 60), Sky), 0.03f);               // background
    EXPECT_LT(Distance(image.PixelAt(60, 480), PanelColor), 0.03f);               // panel edge, beside the list
    EXPECT_LT(Distance(image.PixelAt(47, 132), Sky), 0.2f);                       // rounded corner stays open
    EXPECT_GT(CountDifferent(image, 150, 160, 240, 50, PanelColor), 300);         // the title's ink
    EXPECT_EQ(CountDifferent(image, 60, 140, 40, 20, PanelColor), 0);             // nothing stray near the title
    EXPECT_LT(Distance(image.PixelAt(160, 790), Green), 0.2f);                    // claim button face
    EXPECT_LT(Distance(image.PixelAt(380, 790), Orange), 0.2f);                   // later button face
    EXPECT_GT(CountDifferent(image, 100, 765, 140, 40, Green), 100);              // its label
    // The list's first row is visible with its label; the list is clipped at the viewport:
    // below its bottom edge (y = 130 + 130 + 380 = 640) only panel shows, and the fifth row is cut there.
    EXPECT_LT(Distance(image.PixelAt(400, 300), RowColor), 0.05f);
    EXPECT_GT(CountDifferent(image, 150, 280, 200, 40, RowColor), 150);
    for (int x = 70; x < 470; x += 20) EXPECT_LT(Distance(image.PixelAt(x, 650), PanelColor), 0.03f) << x;
    EXPECT_LT(Distance(image.PixelAt(400, 635), RowColor), 0.05f);
    // Inline coin is gold.
    Color coin = image.MeanColor(175, 222, 12, 12);
    EXPECT_GT(coin.r, 0.8f);
    EXPECT_GT(coin.g, 0.5f);
    EXPECT_LT(coin.b, 0.4f);

    // The same screen drives by path: the claim button takes the click.
    UiTestDriver driver(ui);
    EXPECT_TRUE(driver.Click("Canvas/Panel/Claim"));
    EXPECT_EQ(claims, 1);
}
