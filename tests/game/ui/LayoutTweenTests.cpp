// Placeholders and followers: the glide of one rectangle towards another, the list elements
// that follow their placeholders, the change notifier and the copier.
#include "engine/async/TaskScheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/ui/layout/LayoutTween.h"
#include "game/ui/layout/RectTransformFollowers.h"
#include "tests/game/ui/UiTestFixture.h"

using namespace Frostmere::Game::Runtime::UI;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// A compact snapshot for the math tests: sibling index 0, the same {0, 1} for the three
// corner-relative pairs, scale 1 and no rotation. The quaternion is written with w first, so {1,
// 0, 0, 0} is the identity. Two results of At differ in position and size alone, which lets a test
// change one property and know what caused the outcome.
RectTransformData At(Vector3 anchored, Vector2 size = {100, 40}) {
    return RectTransformData(0, anchored, {0, 1}, {0, 1}, {0, 1}, size, {1, 1, 1}, {1, 0, 0, 0});
}

} // namespace

TEST(LayoutTweenMath, SmoothDampStepsApproachAndNeverPassTheTarget) {
    struct Case {
        float from, to, velocity, dt;
        bool landsOnTarget;
    };
    // The fast cases carry enough speed to overshoot: 5000 units a second over 1/30 s is about 167
    // units, while the target is 100 away.
    const Case cases[] = {
        {0, 100, 0, 1.0f / 30, false}, // a first step moves part of the way
        {100, 0, 0, 1.0f / 30, false}, // downwards alike
        {0, 100, 5000, 1.0f / 30, true}, // fast enough to pass it: lands on it and stops
        {100, 0, -5000, 1.0f / 30, true}, // downwards alike
        {7, 7, 0, 1.0f / 30, true},      // already there
    };
    for (const auto& c : cases) {
        float v = c.velocity;
        // The velocity goes in by reference and comes back updated, so each case works on its own
        // copy.
        const float x = SmoothDampStep(c.from, c.to, v, 0.5f, c.dt);
        if (c.landsOnTarget) {
            EXPECT_FLOAT_EQ(x, c.to) << c.from << " -> " << c.to;
            EXPECT_FLOAT_EQ(v, 0) << c.from << " -> " << c.to;
        } else {
            // Distances are compared without sign so that one set of checks serves both
            // directions. The step must move, must end nearer to the target than it began, and
            // must leave a velocity for the next step to build on.
            EXPECT_GT(std::abs(x - c.from), 0.0f);
            EXPECT_LT(std::abs(x - c.to), std::abs(c.from - c.to));
            EXPECT_NE(v, 0.0f);
        }
    }
    // No time, no move.
    float v = 0;
    EXPECT_FLOAT_EQ(SmoothDampStep(3, 10, v, 0.5f, 0), 3);
}

TEST(LayoutTweenMath, SnapshotsGlideToTheirTargetAndRotationsTurnTheShortWay) {
    RectTransformData current = At({0, 0, 0});
    RectTransformData target = At({0, -200, 0}, {120, 60});
    // The index is a whole number and is not eased: the very first step already carries 3, while
    // position and size are still on their way.
    target.siblingIndex = 3;
    RectTransformDataVelocity velocity;
    const RectTransformData step = RectTransformData::SmoothDamp(current, target, velocity, 0.5f, 1.0f / 30);
    EXPECT_EQ(step.siblingIndex, 3);
    EXPECT_LT(step.anchoredPosition.y, 0);
    EXPECT_GT(step.anchoredPosition.y, -200);
    EXPECT_GT(step.size.x, 100);
    // The single step above was kept apart, so current starts here from its old place, with the
    // velocity that step left behind. 300 steps of 1/30 s make 10 s, twenty times the smoothing
    // time of 0.5 s, which is ample for position and size to settle.
    for (int i = 0; i < 300; ++i) current = RectTransformData::SmoothDamp(current, target, velocity, 0.5f, 1.0f / 30);
    EXPECT_TRUE(RectTransformData::Approximately(current, target));

    // From 350 degrees to 10 the short way is up through 360, not back down through 180.
    RectTransformData from = At({0, 0, 0}), to = At({0, 0, 0});
    from.localRotation = Engine::Math::EulerDegrees({0, 0, 350});
    to.localRotation = Engine::Math::EulerDegrees({0, 0, 10});
    RectTransformDataVelocity spin;
    const RectTransformData turned = RectTransformData::SmoothDamp(from, to, spin, 0.5f, 1.0f / 30);
    // A positive speed shows the turn going up by 20 degrees; the long way round would be 340
    // degrees down and give a negative one.
    EXPECT_GT(spin.localRotationEuler.z, 0);
    // The Euler angle may come back as -8 or as 352 for the same orientation. Adding 360 and
    // taking the remainder gives 352 for both, so the range check below has one form to deal with.
    const float z = std::fmod(Engine::Math::ToEulerDegrees(turned.localRotation).z + 360.0f, 360.0f);
    EXPECT_TRUE(z > 350 || z < 10) << z;
}

TEST(LayoutTweenMath, ApproximatelyComparesEveryPropertyAndTheOrientationSign) {
    const RectTransformData a = At({10, 20, 0});
    RectTransformData b = a;
    // An offset of 0.0005 is inside the default tolerance, whereas the scale difference of 0.01
    // further down is outside it and needs the explicit 0.1.
    b.anchoredPosition.x += 0.0005f;
    EXPECT_TRUE(RectTransformData::Approximately(a, b));
    b.siblingIndex = 1;
    EXPECT_FALSE(RectTransformData::Approximately(a, b));
    // The in-place comparison leaves out the sibling index, so it still holds for two snapshots
    // that differ in nothing else. That tells a mere reorder apart from a move.
    EXPECT_TRUE(RectTransformData::ApproximatelyInPlace(a, b));
    RectTransformData scaled = a;
    scaled.localScale.y = 1.01f;
    EXPECT_FALSE(RectTransformData::Approximately(a, scaled));
    EXPECT_TRUE(RectTransformData::Approximately(a, scaled, 0.1f));
    // q and -q are one orientation, but the test is on the dot product.
    RectTransformData flipped = a;
    // For the identity the negated quaternion is {-1, 0, 0, 0}, and the dot product of the two is
    // -1 instead of 1.
    flipped.localRotation = -a.localRotation;
    EXPECT_FALSE(RectTransformData::Approximately(a, flipped));
}

namespace {

// A canvas with one list, built so that rows and placeholders can be compared by their anchored
// positions: the placeholders are children of List, the rows are children of Rows, and Rows is
// stretched over List, so both sit in parents of the same rectangle.
class LayoutTweenScene : public UiTestFixture {
protected:
    LayoutTweenScene() : scheduler(runtime.AddSystem<Engine::TaskScheduler>(runtime)) {
        auto& root = Rect(nullptr, "Canvas");
        root.AddComponent<Engine::Canvas>();
        canvas = &root;
        // The placeholders' column and, over it, the visible rows' plain parent.
        auto& list = Rect(&root, "List");
        list.GetComponent<Engine::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 600});
        column = &list.AddComponent<Engine::VerticalLayoutGroup>();
        // The column sizes its children from their layout values, and with forced expansion off it
        // doesn't share out the spare height. A row of height 50 therefore gets a placeholder of
        // exactly 50 in the 600 high list, which the expected positions in the tests rely on.
        column->SetChildControlSize(true, true);
        column->SetChildForceExpand(false, false);
        auto& rows = Rect(&list, "Rows");
        rows.GetComponent<Engine::RectTransform>()->Stretch();
        // Rows is a child of the column too. Without this flag the column would give it a slot of
        // its own and push the placeholders away from the expected positions.
        rows.AddComponent<Engine::LayoutElement>().SetIgnoreLayout(true);
        rowsParent = &rows;
        group = &list.AddComponent<LayoutTweenGroup>();
        group->SetTweenTargetsContainer(column);
        content = list.GetComponent<Engine::RectTransform>();
    }

    // Makes a visible row with its own layout values. Minimum, flexible size and priority are set
    // to distinct numbers so that a test can tell whether each was copied to the placeholder. The
    // first row made has sibling index 0 in Rows, the next 1, and so on.
    LayoutTweenElement& Row(const char* name, float height = 50) {
        auto& row = Rect(rowsParent, name);
        row.GetComponent<Engine::RectTransform>()->SetSizeDelta({400, height});
        auto& layout = row.AddComponent<Engine::LayoutElement>();
        layout.SetPreferredSize(400, height);
        layout.SetMinSize(10, 20);
        layout.SetFlexibleSize(1, 0);
        layout.SetLayoutPriority(3);
        return row.AddComponent<LayoutTweenElement>();
    }

    // Reads the placeholder as it is at this moment; the result doesn't follow later moves. It
    // dereferences the target, so it may be called only once the element has its placeholder, as
    // in the callback of InitializeAsync or after that call.
    static RectTransformData Placeholder(LayoutTweenElement& e) { return RectTransformData(*e.TargetRectTransform()); }

    Engine::TaskScheduler& scheduler;
    Engine::GameObject* canvas = nullptr;
    Engine::GameObject* rowsParent = nullptr;
    Engine::VerticalLayoutGroup* column = nullptr;
    LayoutTweenGroup* group = nullptr;
    Engine::RectTransform* content = nullptr;
};

} // namespace

TEST_F(LayoutTweenScene, TweenTargetsAreMadeOnceInTheGroupAndGoWithTheirElement) {
    auto& a = Row("A");
    auto& b = Row("B", 80);
    // With the tween off, an element stays where the callback puts it, and the check on the 1000
    // unit offset isn't disturbed by a glide back.
    a.IsTweenEnabled = b.IsTweenEnabled = false;
    int setups = 0;
    // The callback is asked once per element for the rectangle to start from. Shifting it by 1000
    // makes it plain that the returned value is applied, and not the placeholder's own.
    auto flow = group->InitializeAsync({&a, &b}, *content, [&](LayoutTweenElement& e) {
        ++setups;
        RectTransformData d = Placeholder(e);
        d.anchoredPosition.x -= 1000;
        return d;
    });
    // The placeholders exist as soon as the call returns, before any frame has run; only the
    // placing of the elements waits.
    ASSERT_NE(a.TargetRectTransform(), nullptr);
    auto& target = a.TargetRectTransform()->GetGameObject();
    EXPECT_EQ(target.Name(), "A (TweenTarget)");
    EXPECT_EQ(target.Parent(), &column->GetGameObject());
    EXPECT_NE(target.GetComponent<RectTransformChangeNotifier>(), nullptr);
    auto* copied = target.GetComponent<Engine::LayoutElement>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FLOAT_EQ(copied->PreferredSize(1), 50);
    EXPECT_FLOAT_EQ(copied->MinSize(0), 10);
    EXPECT_FLOAT_EQ(copied->FlexibleSize(0), 1);
    EXPECT_EQ(copied->LayoutPriority(), 3);
    EXPECT_EQ(target.SiblingIndex(), a.GetGameObject().SiblingIndex());
    // The layout is rebuilt at once: B's placeholder sits below A's.
    EXPECT_FLOAT_EQ(Placeholder(b).anchoredPosition.y, -90); // centred: 50 below, half of 80
    EXPECT_FLOAT_EQ(Placeholder(b).size.y, 80);
    // The elements are placed only after two frames.
    EXPECT_EQ(setups, 0);
    runtime.Frame(1.0 / 30);
    EXPECT_EQ(setups, 0);
    runtime.Frame(1.0 / 30);
    EXPECT_TRUE(flow.IsSucceeded());
    EXPECT_EQ(setups, 2);
    EXPECT_FLOAT_EQ(b.SelfRectTransform()->AnchoredPosition().x, Placeholder(b).anchoredPosition.x - 1000);

    // A second group call makes no second placeholder.
    const auto children = column->GetGameObject().Children().size();
    a.CreateTweenTarget(*group);
    EXPECT_EQ(column->GetGameObject().Children().size(), children);

    // The reference turns false once its object is destroyed, which makes it usable after the
    // frame below, when the plain reference target no longer is.
    const Engine::Ref<Engine::GameObject> placeholder(&target);
    runtime.Destroy(a.GetGameObject());
    runtime.Frame(1.0 / 30);
    EXPECT_FALSE(placeholder);
}

TEST_F(LayoutTweenScene, ElementsGlideToTheirPlaceholdersOrJumpWithoutSmoothing) {
    auto& a = Row("A");
    auto& b = Row("B");
    a.IsTweenEnabled = b.IsTweenEnabled = false;
    // Each element starts exactly on its placeholder and has its tween switched on at that moment,
    // so there is no opening glide to wait for before the swap.
    auto flow = group->InitializeAsync({&a, &b}, *content, [](LayoutTweenElement& e) {
        e.IsTweenEnabled = true;
        return Placeholder(e);
    });
    Step(0.1);
    ASSERT_TRUE(flow.IsSucceeded());
    // Swap the placeholders: B's row glides up over several frames.
    b.TargetRectTransform()->GetGameObject().SetSiblingIndex(0);
    runtime.Frame(1.0 / 30); // the layout moves the placeholders
    const float start = b.SelfRectTransform()->AnchoredPosition().y;
    runtime.Frame(1.0 / 30);
    const float mid = b.SelfRectTransform()->AnchoredPosition().y;
    // Strictly between the two ends: the row has moved since the last frame but hasn't reached
    // -25, which a jump would have done.
    EXPECT_GT(mid, start);
    EXPECT_LT(mid, -25);
    Step(5);
    EXPECT_NEAR(b.SelfRectTransform()->AnchoredPosition().y, -25, 0.01f);
    EXPECT_NEAR(a.SelfRectTransform()->AnchoredPosition().y, -75, 0.01f);
    EXPECT_EQ(b.GetGameObject().SiblingIndex(), b.TargetRectTransform()->GetGameObject().SiblingIndex());

    // Only the sibling index differs: the row takes it next frame and stays where it is.
    a.GetGameObject().SetAsLastSibling();
    b.GetGameObject().SetAsLastSibling();
    const Vector2 rest = a.SelfRectTransform()->AnchoredPosition();
    runtime.Frame(1.0 / 30);
    EXPECT_EQ(a.GetGameObject().SiblingIndex(), a.TargetRectTransform()->GetGameObject().SiblingIndex());
    EXPECT_EQ(a.SelfRectTransform()->AnchoredPosition(), rest);

    // Without smoothing the element matches its placeholder in every frame.
    a.IsSmoothingEnabled = b.IsSmoothingEnabled = false;
    a.TargetRectTransform()->GetGameObject().SetSiblingIndex(0);
    for (int frame = 0; frame < 3; ++frame) {
        runtime.Frame(1.0 / 30);
        // The first frame is excused, because the layout may move the placeholder after the
        // element has already followed it in that frame. From the second frame on they must agree.
        EXPECT_TRUE(RectTransformData::Approximately(RectTransformData(*a.SelfRectTransform()), Placeholder(a)) || frame == 0);
    }
    EXPECT_FLOAT_EQ(a.SelfRectTransform()->AnchoredPosition().y, -25);
}

TEST_F(LayoutTweenScene, APooledElementPutAwayTakesItsPlaceholderOutOfTheLayout) {
    auto& a = Row("A");
    auto& b = Row("B");
    auto flow = group->InitializeAsync({&a, &b}, *content, [](LayoutTweenElement& e) { return Placeholder(e); });
    Step(0.1);
    // Switching off the row also takes its placeholder out of the column, and B's moves up from
    // -75 to -25. Waking the row gives the placeholder its old slot before B's, not one at the
    // end, so B's returns to -75.
    a.GetGameObject().SetActive(false);
    runtime.Frame(1.0 / 30);
    EXPECT_FLOAT_EQ(Placeholder(b).anchoredPosition.y, -25);
    a.GetGameObject().SetActive(true);
    runtime.Frame(1.0 / 30);
    EXPECT_FLOAT_EQ(Placeholder(b).anchoredPosition.y, -75);
}

TEST_F(UiTestFixture, ChangeNotifierReportsMovesBeyondItsEpsilon) {
    auto& loose = Rect(nullptr, "Loose");
    // The starting epsilon depends on where the component is added: the default outside a canvas,
    // 1 under one.
    EXPECT_FLOAT_EQ(loose.AddComponent<RectTransformChangeNotifier>().Epsilon(), RectTransformChangeNotifier::DefaultEpsilon);
    // Rectangles move on a canvas; the test takes the epsilon of one without.
    auto& root = Rect(nullptr, "Canvas");
    root.AddComponent<Engine::Canvas>();
    auto& o = Rect(&root, "Watched");
    auto& rect = *o.GetComponent<Engine::RectTransform>();
    auto& notifier = o.AddComponent<RectTransformChangeNotifier>();
    EXPECT_FLOAT_EQ(notifier.Epsilon(), 1);
    // With the canvas value of 1, both small moves of this test would go unreported. The default
    // lies between them: 0.005 must pass unnoticed and the move to 0.02 must count.
    notifier.SetEpsilon(RectTransformChangeNotifier::DefaultEpsilon);
    int sibling = 0, rectangle = 0, local = 0, world = 0;
    auto c1 = notifier.SiblingIndexChanged.Add([&] { ++sibling; });
    auto c2 = notifier.RectangleChanged.Add([&] { ++rectangle; });
    auto c3 = notifier.LocalPositionChanged.Add([&] { ++local; });
    auto c4 = notifier.PositionChanged.Add([&] { ++world; });
    Step(0.1); // the first changed frame fills the old values, then the canvas settles
    rectangle = local = world = sibling = 0;

    rect.SetAnchoredPosition({0.005f, 0});
    runtime.Frame(1.0 / 30);
    runtime.Frame(1.0 / 30);
    EXPECT_EQ(rectangle + local + world + sibling, 0);
    rect.SetAnchoredPosition({0.02f, 0});
    // The second frame has nothing new to report. Counts of exactly one after both show that an
    // event is raised per move and not per frame.
    runtime.Frame(1.0 / 30);
    runtime.Frame(1.0 / 30);
    EXPECT_EQ(rectangle, 1);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(world, 1);
    EXPECT_EQ(sibling, 0);

    // Forcing raises all four events once although nothing has moved, the sibling event included,
    // which was still at zero.
    notifier.ForceUpdate(true);
    EXPECT_EQ(sibling, 1);
    EXPECT_EQ(rectangle, 2);
    EXPECT_EQ(local, 2);
    EXPECT_EQ(world, 2);
}

TEST_F(UiTestFixture, CopierKeepsItsRectangleOnTheTargetLocallyOrInWorldSpace) {
    auto& root = Rect(nullptr, "Canvas");
    root.AddComponent<Engine::Canvas>();
    auto& panel = Rect(&root, "Panel");
    panel.GetComponent<Engine::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {600, 400});
    auto& targetObject = Rect(&panel, "Placeholder");
    auto& target = *targetObject.GetComponent<Engine::RectTransform>();
    target.Place({1, 0}, {0.5f, 0.5f}, {-60, 40}, {84, 84});
    // The rotation and the scale make the corner comparison strict: copying position and size
    // alone would miss the corners.
    targetObject.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({0, 0, 15}));
    targetObject.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    auto& notifier = targetObject.AddComponent<RectTransformChangeNotifier>();
    EXPECT_FLOAT_EQ(notifier.Epsilon(), 1.0f); // on a canvas: one pixel

    // Elsewhere in the tree, with other anchors.
    auto& other = Rect(&root, "Other");
    // Panel and Other differ in anchors, position and size, so the same local values would land
    // elsewhere on the screen. Matching corners need a real conversion through world space.
    other.GetComponent<Engine::RectTransform>()->Place({0, 1}, {0, 1}, {30, -30}, {300, 300});
    auto& chestObject = Rect(&other, "Chest");
    // A pivot of its own, taken over from the target.
    chestObject.GetComponent<Engine::RectTransform>()->Place({0, 0}, {0.5f, 0}, {0, 0}, {20, 20});
    auto& copier = chestObject.AddComponent<RectTransformCopier>();
    copier.SetCopyMode(RectTransformCopier::CopyMode::World);
    copier.SetTargetField(&notifier);
    // The round trip through inactive lets the copier take up its target field as it does on
    // waking, with the interface refreshed in between. This differs from SetTarget, used for the
    // twin below, which acts at once.
    copier.GetGameObject().SetActive(false);
    ui.Refresh();
    copier.GetGameObject().SetActive(true);
    EXPECT_EQ(copier.Target(), &notifier);
    EXPECT_EQ(copier.DrivenProperties() & RectTransformCopier::Rotation, RectTransformCopier::Rotation);
    ui.Refresh();
    auto* chest = chestObject.GetComponent<Engine::RectTransform>();
    // Corners are compared because anchors and anchored positions may differ between the two
    // parents even when the rectangles cover each other exactly.
    const auto want = target.WorldCorners(), got = chest->WorldCorners();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 0.01f) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 0.01f) << i;
    }
    EXPECT_NEAR(chestObject.GetTransform().LocalScale().x, 1.5f, 1e-5f);

    // A target pivoted in a corner is covered as exactly.
    target.SetPivot({1, 0});
    ui.Refresh();
    // No frame runs here, so the notifier is made to report by hand; the refresh before it settles
    // the new pivot and the one after it settles the copy.
    notifier.ForceUpdate(true);
    ui.Refresh();
    const auto cornerWant = target.WorldCorners(), cornerGot = chest->WorldCorners();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(glm::distance(cornerGot[i], cornerWant[i]), 0, 0.01f) << i;
    // Back to the centre, so that the anchored positions below mean the middle of the rectangle
    // again.
    target.SetPivot({0.5f, 0.5f});

    // Moving the placeholder moves the chest with it; disabled, the chest is free to fly.
    target.SetAnchoredPosition({-160, 40});
    Step(2.0 / 30);
    EXPECT_NEAR(chest->WorldCorners()[0].x, target.WorldCorners()[0].x, 0.01f);
    copier.SetEnabled(false);
    // A disabled copier lets go of its target and of the properties it drives. The chest then
    // keeps the place given to it while the placeholder moves 100 units away.
    EXPECT_EQ(copier.Target(), nullptr);
    EXPECT_EQ(copier.DrivenProperties(), 0u);
    SetWorldPosition(*chest, {10, 10, 0});
    target.SetAnchoredPosition({-60, 40});
    Step(2.0 / 30);
    EXPECT_NEAR(chest->GetTransform().Position().x, 10, 0.01f);

    // Local mode copies the placeholder's own values.
    auto& twinObject = Rect(&panel, "Twin");
    auto& twin = twinObject.AddComponent<RectTransformCopier>();
    twin.SetTarget(&notifier);
    // No frame or refresh lies between, so setting the target copies right away. Both rectangles
    // are children of Panel, which is why equal local values also mean the same place.
    EXPECT_EQ(twinObject.GetComponent<Engine::RectTransform>()->AnchoredPosition(), target.AnchoredPosition());
    EXPECT_EQ(twin.DrivenProperties() & RectTransformCopier::Rotation, 0u);
}
