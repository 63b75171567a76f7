// The design resolution scaler: its two formulas on the edge cases, and the component fitting a
// composition under a real canvas, following resizes, reporting a failure once and restoring
// what it changed when disabled.
#include "UiTestFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "game/ui/DesignResolutionScaler.h"

#include <gtest/gtest.h>

using Frostmere::UI::DesignResolutionScaler;
using Engine::Vector2;

// Both formulas are static and need no canvas, so their limits are checked here on plain numbers.
// The fit returns an optional, and the aspect shrink a plain factor.
TEST(DesignResolutionScalerMath, FitAndAspectShrinkOnTheEdgeCases) {
    const Vector2 reference(1080, 1920), design(886, 1920);
    const float k = 886.0f / 1080.0f;
    // k is the design width over the reference width, about 0.820. At the reference size the fit
    // is k itself, and at 1440 of 1920 it is 0.75k. At 2400 the height ratio of 1.25 would give
    // 1.026, and the result stops at 1.
    EXPECT_NEAR(*DesignResolutionScaler::FitScale(reference, design, {1080, 1920}), k, 1e-5f);
    EXPECT_NEAR(*DesignResolutionScaler::FitScale(reference, design, {1080, 2400}), 1, 1e-5f);
    EXPECT_NEAR(*DesignResolutionScaler::FitScale(reference, design, {1080, 1440}), 0.75f * k, 1e-5f);
    // A zero width, in the parent or in the reference, gives no value instead of a division by
    // zero.
    EXPECT_FALSE(DesignResolutionScaler::FitScale(reference, design, {0, 1440}));
    EXPECT_FALSE(DesignResolutionScaler::FitScale({0, 1920}, design, {1080, 1440}));

    // The scale runs in a straight line from 1 at aspect 0.5 to 0.8 at 0.75 and stays level
    // outside that range. For 9/16 = 0.5625 a quarter of the range is used: 1 - 0.25 * 0.2 = 0.95.
    const std::pair<float, float> cases[] = {{0.45f, 1}, {0.5f, 1}, {9.0f / 16, 0.95f}, {0.6f, 0.92f}, {0.75f, 0.8f}, {2, 0.8f}};
    for (const auto& [aspect, scale] : cases)
        EXPECT_NEAR(DesignResolutionScaler::CalculateAspectShrinkScale(aspect, 0.5f, 0.75f, 0.8f), scale, 1e-5f) << aspect;
    // With equal ends there is no range to interpolate over. The result is then no shrink, even
    // for an aspect above both ends.
    EXPECT_EQ(DesignResolutionScaler::CalculateAspectShrinkScale(0.9f, 0.6f, 0.6f, 0.8f), 1);
}

namespace {

// Builds canvas, parent and content, with the content switched off before the scaler is added. A
// test can then set sizes, scale and mode first, and activating the content makes the component
// capture what it has to restore later.
class ScalerTest : public UiTestFixture {
protected:
    ScalerTest() {
        canvas = &Rect(nullptr, "Canvas");
        canvas->AddComponent<Engine::Canvas>();
        scaler = &canvas->AddComponent<Engine::CanvasScaler>();
        scaler->SetReferenceResolution({1080, 1920});
        // The fit needs Expand: the failure test switches to another match mode to make the
        // validation fail.
        scaler->SetScreenMatchMode(Engine::CanvasScaler::ScreenMatchMode::Expand);
        parent = &Rect(canvas, "Parent");
        parentRect = Engine::RectTransform::Of(*parent);
        // With both anchors at the centre, the size delta is the parent's whole size and does not
        // depend on the canvas.
        parentRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        content = &Rect(parent, "Content");
        content->SetActive(false);
        component = &content->AddComponent<DesignResolutionScaler>();
    }
    // Refreshes at once, so the component finds the new size in the parent's rectangle.
    void Parent(Vector2 size) {
        parentRect->SetSizeDelta(size);
        ui.Refresh();
    }
    Engine::GameObject* canvas = nullptr;
    Engine::CanvasScaler* scaler = nullptr;
    Engine::GameObject* parent = nullptr;
    Engine::RectTransform* parentRect = nullptr;
    Engine::GameObject* content = nullptr;
    DesignResolutionScaler* component = nullptr;
};

} // namespace

// The fit multiplies the authored scale instead of replacing it: 0.75 * 0.8204 = 0.6153, so x goes
// from 2 to 1.2306. Depth is left alone, and switching off brings back (2, 2, 3) exactly.
TEST_F(ScalerTest, FitsTheDesignResolutionOnceKeepingTheAuthoredScale) {
    content->GetTransform().SetLocalScale({2, 2, 3});
    Parent({1080, 1440});
    content->SetActive(true);
    Step(0.1);
    const float s = 0.75f * 886.0f / 1080.0f;
    EXPECT_NEAR(content->GetTransform().LocalScale().x, 2 * s, 1e-4f);
    EXPECT_NEAR(content->GetTransform().LocalScale().z, 3, 1e-5f);
    content->SetActive(false);
    EXPECT_EQ(content->GetTransform().LocalScale(), Engine::Vector3(2, 2, 3));
}

TEST_F(ScalerTest, TheAspectShrinkFollowsResizesAndKeepsTheParentsFootprint) {
    component->_scalingMode = DesignResolutionScaler::ScalingMode::AspectRangeShrink;
    Parent({900, 1600}); // 9/16
    content->SetActive(true);
    Step(0.1);
    EXPECT_NEAR(content->GetTransform().LocalScale().x, 0.95f, 1e-4f);
    // The resize comes while the component is active, with no call to it: a step alone has to be
    // enough.
    Parent({1200, 1600}); // 0.75
    Step(0.1);
    EXPECT_NEAR(content->GetTransform().LocalScale().x, 0.8f, 1e-4f);
    auto* rect = Engine::RectTransform::Of(*content);
    // Shrunk to 0.8, the content must be 1 / 0.8 = 1.25 times the parent to cover the same area.
    // The extra 0.25 is split evenly, which puts the anchors at -0.125 and 1.125.
    EXPECT_NEAR(rect->AnchorMin().x, -0.125f, 1e-4f);
    EXPECT_NEAR(rect->AnchorMax().y, 1.125f, 1e-4f);
    content->SetActive(false);
    EXPECT_EQ(content->GetTransform().LocalScale(), Engine::Vector3(1, 1, 1));
    EXPECT_EQ(rect->AnchorMin(), Vector2(0, 0));
    EXPECT_EQ(rect->AnchorMax(), Vector2(1, 1));
}

// The component remembers its last error and reports when a different one turns up, so a fault
// that lasts does not fill the log. While it fails, the content keeps its own scale.
TEST_F(ScalerTest, AFailureIsReportedOnceAndLeavesTheRectangleAsItWas) {
    scaler->SetScreenMatchMode(Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    content->GetTransform().SetLocalScale({0, -1, 1}); // read as (1, 1, 1)
    Parent({1080, 1440});
    content->SetActive(true);
    Step(0.1);
    ASSERT_TRUE(component->LastValidationError());
    EXPECT_EQ(component->ReportedErrors(), 0) << "the enable remembered it, the start saw the same";
    component->Apply(false, true);
    EXPECT_EQ(component->ReportedErrors(), 0);
    // Two faults now hold, the match mode and this size, and the size is the one named. The text
    // differs from the remembered one, so the first call reports it and the second stays silent.
    component->_designTargetResolution = {0, 1920};
    component->Apply(false, true);
    component->Apply(false, true);
    EXPECT_EQ(component->ReportedErrors(), 1);
    EXPECT_EQ(*component->LastValidationError(), "Design Target Resolution must have positive X and Y values.");
    EXPECT_EQ(content->GetTransform().LocalScale(), Engine::Vector3(0, -1, 1));
    // Mended, the fit applies from the captured (1, 1, 1).
    component->_designTargetResolution = {886, 1920};
    scaler->SetScreenMatchMode(Engine::CanvasScaler::ScreenMatchMode::Expand);
    component->Apply(false, true);
    EXPECT_FALSE(component->LastValidationError());
    // A scale captured from (0, -1, 1) would give zero or negative results. The positive 0.6153
    // shows that the fit started from 1.
    EXPECT_NEAR(content->GetTransform().LocalScale().y, 0.75f * 886.0f / 1080.0f, 1e-4f);
}
