/*
 * Checks that debug panels are drawn just while the interface is visible, first without a window
 * and then on the GL context of a real renderer.
 */
#include "engine/devgui/DevGui.h"

#include "engine/core/Runtime.h"
#include "engine/devgui/CurrentContextHost.h"
#include "engine/platform/SdlEventPump.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace Engine;

TEST(DevGui, PanelsRunHeadlessOnlyWhileVisible) {
    Runtime runtime;
    // With neither a host nor an event pump there is nothing to render to, but panels still run
    // and produce vertices.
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
    // The interface stays visible, so the unchanged count is due to the removal alone.
    gui.RemovePanel(id);
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(draws, 2);
}

TEST(DevGui, StartsOnTheRenderersContextAndDrawsIntoIt) {
    Runtime runtime;
    WindowSettings settings;
    settings.headless = true;
    settings.width = 320;
    settings.height = 240;
    auto& renderer = runtime.AddSystem<Renderer>(runtime, settings);
    if (!renderer.HasContext()) GTEST_SKIP() << "no GL on this machine";
    // The context has to be current before the host is created and asked for its window.
    renderer.GetWindow().MakeCurrent();
    CurrentContextHost host;
    ASSERT_NE(host.SdlWindow(), nullptr);
    // Not added as a system, so runtime.Frame does not draw it. The two draws counted below come
    // from the two DrawFrame calls.
    DevGui gui(&host, runtime.GetSystem<SdlEventPump>());
    ASSERT_TRUE(gui.HasRenderer());
    int draws = 0;
    gui.AddPanel("Stats", [&] {
        ++draws;
        ImGui::Text("frame");
    });
    gui.SetVisible(true);
    runtime.Frame(1.0 / 60);
    gui.DrawFrame();
    gui.DrawFrame(); // a new ImGui window sizes itself unseen in its first frame
    EXPECT_EQ(draws, 2);
    EXPECT_GT(gui.LastVertexCount(), 0);
}
