#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb Mean(const unsigned char* rgba, int width, int x0, int x1, int y0, int y1) {
    Rgb s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
            s.r += p[0];
            s.g += p[1];
            s.b += p[2];
        }
    const float n = 255.0f * static_cast<float>((x1 - x0) * (y1 - y0));
    return {s.r / n, s.g / n, s.b / n};
}

// brindlehop --headless --test-scene render --frames 60 --screenshot out.png: sky above the horizon, snow below it,
// and the snow greying into the fog towards the far plane.
TEST(AppScreenshot, HeadlessRunWritesTheTestScene) {
    TestSupport::TempDir dir;
    const auto png = dir.Path() / "out.png";
    const std::string command = std::string("\"") + BRINDLEHOP_EXE + "\" --headless --test-scene render --frames 60" +
                                " --data-dir \"" + (dir.Path() / "data").string() + "\" --screenshot \"" + png.string() +
                                "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << "no PNG written";
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);

    // Columns away from the props in the middle; rows by share of the height.
    const Rgb sky = Mean(data, w, 0, w, 0, h / 10);
    const Rgb nearSnow = Mean(data, w, w / 3, 2 * w / 3, h - h / 10, h);
    EXPECT_GT(sky.b, sky.r + 0.3f) << "blue sky at the top";
    EXPECT_GT(nearSnow.r, 0.6f) << "bright snow at the bottom";
    EXPECT_LT(nearSnow.b - nearSnow.r, 0.25f) << "snow, not sky, at the bottom";

    // Walk up the middle from the bottom: the last non-sky rows (the far terrain) are the fog colour.
    int horizon = -1;
    for (int y = h - 1; y > 0; --y) {
        const Rgb row = Mean(data, w, w / 2 - 20, w / 2 + 20, y, y + 1);
        if (row.b > row.r + 0.3f) {
            horizon = y;
            break;
        }
    }
    ASSERT_GT(horizon, h / 5);
    ASSERT_LT(horizon, 4 * h / 5);
    const Rgb far = Mean(data, w, w / 2 - 20, w / 2 + 20, horizon + 2, horizon + 5);
    const Rgb fog{0.78f, 0.74f, 0.86f};
    const auto distance = [](const Rgb& a, const Rgb& b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    };
    EXPECT_LT(distance(far, fog), 0.06f) << "fog towards the far plane";
    EXPECT_GT(distance(nearSnow, fog), distance(far, fog) + 0.03f);
    stbi_image_free(data);
}

} // namespace
