/*
 * Checks which contact and trigger callbacks reach components, in what order and with what data.
 * ContactLog components append to a vector owned by the test, and For reduces it to the sequence
 * one receiver saw, so the tests need not know how many steps a contact lasts. The fixture builds
 * the scenes and Step moves them on by 0.02 s a frame. The remaining tests look at ignored pairs,
 * the contact modifier and trigger layers.
 */
#include "PhysicsFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Writes every contact callback as "receiver:Kind:other".
class ContactLog : public Component {
public:
    // Owned by the test and often shared by several receivers, so that one vector holds the order
    // across objects. It must be set before the first callback, since Add writes through it.
    std::vector<std::string>* log = nullptr;
    Collision lastEnter;
    // Copied point by point inside the callback, so the points can be read after the step whatever
    // lastEnter.contacts refers to by then.
    std::vector<ContactPoint> enterContacts;

    void OnCollisionEnter(const Collision& c) override {
        lastEnter = c;
        enterContacts.assign(c.contacts.begin(), c.contacts.end());
        Add("Enter", c.gameObject->Name());
    }
    void OnCollisionStay(const Collision& c) override { Add("Stay", c.gameObject->Name()); }
    void OnCollisionExit(const Collision& c) override { Add("Exit", c.gameObject->Name()); }
    void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other.GetGameObject().Name()); }
    void OnTriggerStay(Collider& other) override { Add("TriggerStay", other.GetGameObject().Name()); }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other.GetGameObject().Name()); }

private:
    void Add(const char* kind, const std::string& other) { log->push_back(GetGameObject().Name() + ":" + kind + ":" + other); }
};

// Ends its own object from inside the callback, while the touch is still being told to others.
class DestroyOnEnter : public Component {
public:
    void OnCollisionEnter(const Collision&) override { Destroy(GetGameObject()); }
};

using ContactTests = PhysicsFixture;

// The receiver's lines with consecutive repeats folded.
std::vector<std::string> For(const std::vector<std::string>& log, const std::string& receiver) {
    // Repeats are judged against the last line kept, so lines of other receivers in between do not
    // break a run: box:Stay, ground:Stay, box:Stay gives a single box:Stay. The colon added to the
    // name keeps "box" from matching a longer name that starts the same.
    std::vector<std::string> out;
    for (const auto& line : log)
        if (line.rfind(receiver + ":", 0) == 0 && (out.empty() || out.back() != line)) out.push_back(line);
    return out;
}

TEST_F(ContactTests, CollisionEnterStayExitWithContactData) {
    std::vector<std::string> log;
    GameObject& ground = Box("ground", {0, 0, 0}, {10, 1, 10});
    ground.AddComponent<ContactLog>().log = &log;
    GameObject& box = Box("box", {0, 2, 0}, {1, 1, 1});
    Rigidbody& body = Body(box, 2);
    auto& boxLog = box.AddComponent<ContactLog>();
    boxLog.log = &log;
    // The box's underside starts at 1.5 and the ground's top is at 0.5. Falling that one unit
    // takes about 0.45 s, some 23 of the 60 steps, and the rest of them produce Stay.
    Step(60);
    ASSERT_FALSE(boxLog.enterContacts.empty());
    const Collision& hit = boxLog.lastEnter;
    EXPECT_EQ(hit.gameObject, &ground);
    EXPECT_EQ(hit.thisCollider, box.GetComponent<Collider>());
    // The ground has a collider but no body, so there is none to report.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_GT(boxLog.enterContacts[0].normal.y, 0.99f); // from the ground towards the box
    EXPECT_GT(hit.impulse.y, 0.0f);
    // The speed is that of the other object as seen from the receiver, hence upwards; after a fall
    // of one unit it is about 4.4.
    EXPECT_GT(hit.relativeVelocity.y, 1.0f); // the ground rising towards the falling box
    EXPECT_NEAR(boxLog.enterContacts[0].point.y, 0.5f, 0.05f);

    box.GetTransform().SetPosition({0, 5, 0}); // lifted away by game code
    body.SetVelocity({0, 0, 0});
    // Enough steps for the Exit, and far too few to fall back from a height of 5 and add a second
    // Enter.
    Step(2);
    const std::vector<std::string> expectedBox{"box:Enter:ground", "box:Stay:ground", "box:Exit:ground"};
    const std::vector<std::string> expectedGround{"ground:Enter:box", "ground:Stay:box", "ground:Exit:box"};
    EXPECT_EQ(For(log, "box"), expectedBox);
    EXPECT_EQ(For(log, "ground"), expectedGround);
}

TEST_F(ContactTests, TriggersReportOverlapsAndDoNotCollide) {
    std::vector<std::string> log;
    GameObject& zone = Box("zone", {0, 0, 0}, {4, 1, 4});
    zone.GetComponent<Collider>()->SetTrigger(true);
    zone.AddComponent<ContactLog>().log = &log;
    GameObject& ball = Sphere("ball", {0, 3, 0}, 0.25f);
    Body(ball);
    ball.AddComponent<ContactLog>().log = &log;
    // 75 steps are 1.5 s, in which a free fall covers about 11 units: from 3 to about -8, well
    // past the zone, which ends at -0.5.
    Step(75);
    EXPECT_LT(ball.GetTransform().Position().y, -2.0f); // fell through
    const std::vector<std::string> expectedBall{"ball:TriggerEnter:zone", "ball:TriggerStay:zone", "ball:TriggerExit:zone"};
    const std::vector<std::string> expectedZone{"zone:TriggerEnter:ball", "zone:TriggerStay:ball", "zone:TriggerExit:ball"};
    EXPECT_EQ(For(log, "ball"), expectedBall);
    EXPECT_EQ(For(log, "zone"), expectedZone);
}

// Static triggers riding on nothing meet only bodies: a pickup resting in the ground reports nothing.
TEST_F(ContactTests, StaticTriggerOnStaticGroundIsSilent) {
    std::vector<std::string> log;
    Box("ground", {0, 0, 0}, {10, 1, 10});
    // The sphere spans heights 0 to 1 and the ground's top is at 0.5, so the two do overlap and
    // the silence is not for want of contact.
    GameObject& pickup = Sphere("pickup", {0, 0.5f, 0}, 0.5f, 0, true);
    pickup.AddComponent<ContactLog>().log = &log;
    Step(5);
    EXPECT_TRUE(log.empty());
}

// A box that ends itself on touching the ground hears nothing more, and the ground still hears
// the touch once, whichever of the two is told first (the one made first is).
TEST_F(ContactTests, DestroyingFromACallbackStopsLaterCallbacksButThePartnerHearsTheTouch) {
    for (const bool boxFirst : {false, true}) {
        SCOPED_TRACE(boxFirst ? "box made first" : "ground made first");
        std::vector<std::string> log;
        GameObject* box = nullptr;
        auto makeBox = [&] {
            box = &Box("box", {0, 1.5f, 0}, {1, 1, 1});
            Body(*box);
            // Added ahead of ContactLog on the same object, whose log must stay empty: once the
            // box has destroyed itself, its other components are not told either.
            box->AddComponent<DestroyOnEnter>();
            box->AddComponent<ContactLog>().log = &log;
        };
        if (boxFirst) makeBox();
        GameObject& ground = Box("ground", {0, 0, 0}, {10, 1, 10});
        ground.AddComponent<ContactLog>().log = &log;
        if (!boxFirst) makeBox();
        // The handle can be asked after the steps whether the object still exists; the raw pointer
        // must not be used by then.
        Ref<GameObject> handle(box);
        Step(40);
        EXPECT_FALSE(handle);
        EXPECT_TRUE(For(log, "box").empty());
        EXPECT_EQ(For(log, "ground"), std::vector<std::string>{"ground:Enter:box"});
        // Cleared away so that the second round does not find the ground of the first.
        Destroy(ground);
        Step(1);
    }
}

TEST_F(ContactTests, IgnoredPairsAndTriggersRidingOnBodies) {
    std::vector<std::string> log;
    GameObject& ground = Box("ground", {0, 0, 0}, {10, 1, 10});
    GameObject& box = Box("box", {0, 2, 0}, {1, 1, 1});
    Body(box);
    // With the pair ignored the box falls through the ground, which carries the sensor down to the
    // coin at -3.
    world.IgnoreCollision(*ground.GetComponent<Collider>(), *box.GetComponent<Collider>());
    // A trigger under a moving body travels with it.
    GameObject& sensor = box.CreateChild("sensor");
    auto& sc = sensor.AddComponent<SphereCollider>();
    sc.SetRadius(0.2f);
    sc.SetTrigger(true);
    GameObject& coin = Sphere("coin", {0, -3, 0}, 0.3f, 0, true);
    coin.AddComponent<ContactLog>().log = &log;
    Step(70);
    EXPECT_LT(box.GetTransform().Position().y, -5.0f);
    // The sensor has no body of its own, so it belongs to its parent's.
    EXPECT_EQ(sc.AttachedRigidbody(), box.GetComponent<Rigidbody>());
    const auto lines = For(log, "coin");
    // The falling box crosses the coin as well as its sensor does, so the sensor's lines are
    // searched for and the log is not compared whole.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "coin:TriggerEnter:sensor"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "coin:TriggerExit:sensor"), lines.end());
}

TEST_F(ContactTests, ContactModifierAdjustsFriction) {
    int calls = 0;
    // The modifier runs for contacts while the world steps and changes them in place; here it
    // takes away the friction that would slow the box.
    world.SetContactModifier([&](ContactModification& m) {
        ++calls;
        m.friction = 0;
    });
    const Quaternion tilt = glm::angleAxis(30.0f * Math::Deg2Rad, Vector3(0, 0, 1));
    Box("slope", {0, 0, 0}, {200, 1, 20}, tilt);
    // One unit along the slope's normal is half the thickness of each box together, so the box
    // starts just touching and slides from the beginning.
    GameObject& box = Box("box", tilt * Vector3(0, 1, 0), {1, 1, 1}, tilt);
    Rigidbody& body = Body(box);
    Step(60);
    EXPECT_GT(calls, 0);
    // Without friction a slope of 30 degrees leaves half of gravity along it: 9.81 * 0.5 over 60
    // steps, or 1.2 s, gives about 5.9.
    EXPECT_NEAR(glm::length(body.Velocity()), 9.81f * 0.5f * 1.2f, 0.6f); // frictionless after landing
}

} // namespace

// A kinematic trigger that waits for one layer is never paired with the ground it sinks into,
// yet still meets a body of that layer.
TEST_F(ContactTests, TriggerLayersLimitWhatATriggerMeets) {
    std::vector<std::string> log;
    Box("ground", {0, 0, 0}, {10, 1, 10});
    GameObject& animal = Sphere("animal", {0, 0.5f, 0}, 1.0f, 0, true);
    Body(animal).SetKinematic(true);
    // The mask has one bit for each layer. Bit 2 is the layer given to the rider below, while the
    // ground and the crate are on layer 0.
    animal.GetComponent<Collider>()->SetTriggerLayers(1u << 2);
    animal.AddComponent<ContactLog>().log = &log;
    GameObject& crate = Box("crate", {3, 0.5f, 0}, {1, 1, 1});
    Body(crate).SetKinematic(true);
    Step(5);
    EXPECT_TRUE(log.empty());

    GameObject& rider = Sphere("rider", {0, 3, 0}, 0.3f, 2);
    Body(rider);
    Step(60);
    const auto lines = For(log, "animal");
    ASSERT_FALSE(lines.empty());
    // The rider is the one object the animal may name; a line about the ground or the crate fails
    // here.
    for (const auto& line : lines) EXPECT_NE(line.find(":rider"), std::string::npos) << line;
}
