#include "engine/devgui/DevGui.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace Engine;

TEST(DevGui, PanelsRunHeadlessOnlyWhileVisible) {
    Runtime runtime;
    auto& gui = runtime.AddSystem<DevGui>(nullptr, nullptr);
    float tunable = 0.5f;
    int draws = 0;
    int id = gui.AddPanel("Tuning", [&] {
        ++draws;
        ImGui::SliderFloat("Booster", &tunable, 0, 1);
    });
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(draws, 0);
    gui.SetVisible(true);
    runtime.Frame(1.0 / 60);
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(draws, 2);
    EXPECT_GT(gui.LastVertexCount(), 0);
    EXPECT_FALSE(gui.HasRenderer());
    EXPECT_FALSE(gui.WantsPointer());
    gui.RemovePanel(id);
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(draws, 2);
}
