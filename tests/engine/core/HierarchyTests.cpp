/*
 * Exercises the object tree: how activity, parents and world transforms pass down it, and how
 * lookup, sibling order and scene unloading treat it. The tests build small trees in a scene owned
 * by a Runtime, change one node, and read the effect on a descendant or its component. Callbacks
 * are counted by a small component, so a missing call and a repeated call both show up as a wrong
 * number. Most effects are visible as soon as the call returns, while unloading a scene needs a
 * frame to finish.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Running totals, so a test can tell one change of state from two that cancel out.
struct Counter : Component {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

class HierarchyTest : public ::testing::Test {
protected:
    // Must stay declared before scene: members are initialised in declaration order, and the scene
    // is created by this runtime.
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("Test");
};

TEST_F(HierarchyTest, ActiveInHierarchyFollowsEveryAncestor) {
    GameObject& a = scene.CreateObject("a");
    GameObject& b = a.CreateChild("b");
    GameObject& c = b.CreateChild("c");
    // The whole chain is active here, so adding the component already enables it once. The step
    // table therefore starts from enables = 1.
    auto& counter = c.AddComponent<Counter>();

    struct Step {
        GameObject* target;
        bool active;
        bool cActive;
        int enables, disables;
    };
    // The counts are cumulative. Switching a off disables c (1, 1). Switching b off changes
    // nothing, since c was already inactive, and a coming back is not enough while b is off. Only
    // b's return enables c again (2, 1). The last two steps toggle c itself, giving (2, 2) and
    // then (3, 2).
    const Step steps[] = {
        {&a, false, false, 1, 1}, {&b, false, false, 1, 1}, {&a, true, false, 1, 1},
        {&b, true, true, 2, 1},   {&c, false, false, 2, 2}, {&c, true, true, 3, 2},
    };
    for (const auto& s : steps) {
        s.target->SetActive(s.active);
        EXPECT_EQ(c.ActiveInHierarchy(), s.cActive);
        EXPECT_EQ(counter.enables, s.enables);
        EXPECT_EQ(counter.disables, s.disables);
    }
}

TEST_F(HierarchyTest, ReparentingUnderInactiveParentDisables) {
    GameObject& off = scene.CreateObject("off");
    off.SetActive(false);
    GameObject& o = scene.CreateObject("o");
    auto& counter = o.AddComponent<Counter>();
    // The object's own active flag is untouched here. Moving under an inactive parent is enough to
    // disable its components.
    o.SetParent(&off);
    EXPECT_FALSE(o.ActiveInHierarchy());
    EXPECT_EQ(counter.disables, 1);
    // A null parent makes the object a root again. The second enable is counted on top of the one
    // from AddComponent, and both objects are then roots.
    o.SetParent(nullptr);
    EXPECT_TRUE(o.ActiveInHierarchy());
    EXPECT_EQ(counter.enables, 2);
    EXPECT_EQ(scene.RootCount(), 2u);
}

TEST_F(HierarchyTest, WorldPositionStaysOrFollowsParent) {
    GameObject& parent = scene.CreateObject("p");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetRotation(Math::EulerDegrees({0, 90, 0}));
    GameObject& o = scene.CreateObject("o");
    o.GetTransform().SetPosition({1, 2, 3});

    // With true the world position is kept, so the local one has to be worked out through the
    // parent's 90 degree turn. That rounds, hence the tolerances instead of exact equality.
    o.SetParent(&parent, true);
    const Vector3 kept = o.GetTransform().Position();
    EXPECT_NEAR(kept.x, 1, 1e-4);
    EXPECT_NEAR(kept.y, 2, 1e-4);
    EXPECT_NEAR(kept.z, 3, 1e-4);

    // The parent moves by 10 along x with its rotation unchanged, so the child's world x goes from
    // 1 to 11.
    parent.GetTransform().SetPosition({20, 0, 0});
    EXPECT_NEAR(o.GetTransform().Position().x, 11, 1e-4);

    GameObject& p2 = scene.CreateObject("p2");
    p2.GetTransform().SetPosition({5, 0, 0});
    GameObject& q = scene.CreateObject("q");
    q.GetTransform().SetLocalPosition({1, 0, 0});
    // With false the local position is kept and the world one changes: 1 in the unrotated parent
    // at 5 gives 6.
    q.SetParent(&p2, false);
    EXPECT_NEAR(q.GetTransform().Position().x, 6, 1e-4);
}

TEST_F(HierarchyTest, WorldValuesFollowEveryChangeExactly) {
    // World rotation, matrix and inverse are kept between changes; after any change up the
    // chain they must equal, bit for bit, the product worked out from the local values.
    GameObject& root = scene.CreateObject("root");
    GameObject& mid = root.CreateChild("mid");
    GameObject& leaf = mid.CreateChild("leaf");
    GameObject& other = scene.CreateObject("other");
    // Scale is applied first, then rotation, then translation. The engine has to combine them in
    // the same order for the exact comparison below to hold.
    auto local = [](const Transform& t) {
        return glm::translate(Matrix4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
               glm::scale(Matrix4(1.0f), t.LocalScale());
    };
    // Recomputes the leaf's world values from local values alone, without reading any stored world
    // value of an ancestor, and compares them exactly. The step name tells which change left
    // something stale.
    auto expectFresh = [&](const char* step) {
        const Transform& l = leaf.GetTransform();
        std::vector<const Transform*> chain; // root first
        for (const Transform* t = &l; t; t = t->Parent()) chain.insert(chain.begin(), t);
        Quaternion q = chain[0]->LocalRotation();
        Matrix4 m = local(*chain[0]);
        // Multiplies from the root down, as (root * mid) * leaf. Floating-point products depend on
        // grouping, so another grouping could differ in the last bits and fail the exact checks.
        for (std::size_t i = 1; i < chain.size(); ++i) {
            q = q * chain[i]->LocalRotation();
            m = m * local(*chain[i]);
        }
        EXPECT_EQ(l.Rotation(), q) << step;
        EXPECT_EQ(l.LocalToWorld(), m) << step;
        // The expected inverse is taken from the finished world matrix, not built up from the
        // inverses of the links, which would round differently.
        EXPECT_EQ(l.WorldToLocal(), glm::inverse(m)) << step;
    };
    root.GetTransform().SetPositionAndRotation({1, 2, 3}, Math::EulerDegrees({10, 20, 30}));
    mid.GetTransform().SetLocal({0, 1, 0}, Math::EulerDegrees({0, 45, 0}), {2, 2, 2});
    leaf.GetTransform().SetLocalPosition({0, 0, 1});
    expectFresh("built");
    // Changes the top of the chain only. The leaf is two levels below and must still notice.
    root.GetTransform().SetRotation(Math::EulerDegrees({0, -60, 5}));
    expectFresh("root turned");
    // An uneven scale alters the matrix and its inverse but not the world rotation, which is the
    // product of the rotations alone.
    mid.GetTransform().SetLocalScale({1, 3, 1});
    expectFresh("mid scaled");
    other.GetTransform().SetPositionAndRotation({-4, 0, 0}, Math::EulerDegrees({90, 0, 0}));
    // The chain is now other, mid, leaf. Values kept from the time under root must be dropped
    // although the leaf itself was not touched.
    mid.SetParent(&other, true);
    expectFresh("moved under another parent");
    // Sets world values on a child, so the local ones are derived through the parents. The
    // position comes back only approximately, yet the kept values must still match the locals
    // exactly.
    leaf.GetTransform().SetPositionAndRotation({3, 3, 3}, Math::EulerDegrees({0, 0, 15}));
    EXPECT_NEAR(leaf.GetTransform().Position().x, 3, 1e-4);
    expectFresh("leaf placed in the world");
}

TEST_F(HierarchyTest, CannotParentUnderOwnDescendant) {
    GameObject& a = scene.CreateObject("a");
    GameObject& b = a.CreateChild("b");
    // Accepting this would close a loop, and a walk up the parents, like the one in the test
    // above, would never reach a root.
    EXPECT_THROW(a.SetParent(&b), std::invalid_argument);
}

TEST_F(HierarchyTest, FindComponentsIncludingInactive) {
    GameObject& a = scene.CreateObject("a");
    GameObject& b = a.CreateChild("b");
    b.AddComponent<Counter>();
    b.SetActive(false);
    // The search skips components on inactive objects unless true is passed. Find by path has no
    // such filter: it returns b although b is inactive.
    EXPECT_EQ(a.GetComponentInChildren<Counter>(), nullptr);
    EXPECT_NE(a.GetComponentInChildren<Counter>(true), nullptr);
    EXPECT_EQ(scene.Find("a/b"), &b);
    EXPECT_EQ(scene.Find("a/x"), nullptr);
}

TEST_F(HierarchyTest, PersistentObjectsSurviveSceneUnload) {
    Scene& level = runtime.Scenes().CreateScene("Level");
    GameObject& keep = level.CreateObject("keep");
    // Handles are taken before the unload because the plain reference to the dropped object must
    // not be used once the frame has destroyed it.
    Ref<GameObject> keepRef(&keep);
    Ref<GameObject> dropRef(&level.CreateObject("drop"));
    runtime.Scenes().DontDestroyOnLoad(keep);
    runtime.Scenes().UnloadScene(level);
    // The unloaded scene's objects are torn down by the frame, so the handles are checked after
    // it.
    runtime.Frame(0.02);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(dropRef);
    EXPECT_EQ(&keepRef->GetScene(), &runtime.Scenes().PersistentScene());
    EXPECT_EQ(runtime.Scenes().ActiveScene(), &scene);
}

} // namespace

namespace {
TEST(SiblingTest, SiblingIndexMovesWithinTheParent) {
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("S");
    Engine::GameObject& p = scene.CreateObject("p");
    Engine::GameObject& a = p.CreateChild("a");
    Engine::GameObject& b = p.CreateChild("b");
    Engine::GameObject& c = p.CreateChild("c");
    // The children go from a, b, c to c, a, b. Moving a to the end then gives c, b, a.
    c.SetAsFirstSibling();
    EXPECT_EQ(c.SiblingIndex(), 0);
    EXPECT_EQ(a.SiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(p.Children()[1].get(), &b);
    EXPECT_EQ(p.Children()[2].get(), &a);
    Engine::GameObject& q = scene.CreateObject("q");
    // Roots are siblings too: q was created after p and moves ahead of it in the scene's own list.
    q.SetSiblingIndex(0);
    EXPECT_EQ(scene.RootObjects()[0].get(), &q);
}
} // namespace
