#include "UiFixture.h"

#include "engine/input/InputDeviceState.h"
#include "engine/ui/InputPointerSource.h"

using namespace Engine;

TEST_F(UiFixture, InputDevicesBecomePointersWithYFlipped) {
    InputDeviceState devices;
    InputPointerSource source(devices, ui);
    std::vector<PointerSample> samples;
    auto read = [&] {
        samples.clear();
        source.ReadPointers(samples);
        return samples;
    };
    devices.SetMousePosition({100, 300});
    devices.SetMouseButton(1, true);
    auto s = read();
    ASSERT_EQ(s.size(), 2u); // the press as it came, then the mouse as it is
    for (const auto& sample : s) {
        EXPECT_EQ(sample.id, -1);
        EXPECT_EQ(sample.position, Vector2(100, 1700)); // the screen is 2000 high
        EXPECT_TRUE(sample.pressed);
    }
    EXPECT_EQ(read().size(), 1u) << "an edge is told once";
    devices.SetMouseButton(1, false);
    devices.TouchDown(7, {10, 20});
    s = read();
    ASSERT_EQ(s.size(), 2u); // the mouse's release waits behind the finger
    EXPECT_EQ(s[0].id, 0);
    EXPECT_EQ(s[0].position, Vector2(10, 1980));
    EXPECT_TRUE(s[0].pressed);
    EXPECT_EQ(s[1].id, 0);
    devices.TouchUp(7);
    s = read();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FALSE(s[0].pressed);
    EXPECT_EQ(s[1].id, 0);      // the lift is reported once more
    EXPECT_FALSE(s[1].pressed);
    s = read();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].id, -1);
}
