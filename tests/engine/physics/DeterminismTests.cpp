/*
 * Plays one scripted physics scene twice and compares the end states bit for bit. SlideHash builds
 * its own runtime on each call, takes its inputs from the step number alone, and folds the final
 * motion of the sled and the crates into one 64-bit value. A clock or a random source in the
 * script would make the two hashes differ.
 */
#include "PhysicsFixture.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"

#include <bit>
#include <cstdint>

using namespace Engine;

namespace {

// Game code reacting to contacts with forces, so the dispatch order shows in the end state.
class Bumper : public Component {
public:
    void OnCollisionStay(const Collision& c) override {
        if (auto* body = GetGameObject().GetComponent<Rigidbody>()) body->AddForce(c.impulse * 0.5f + c.relativeVelocity);
    }
};

// A scripted minute of sledding: a slope with props, a steered sled and a few loose bodies.
// `padding` objects made first shift every handle, which must not change anything.
std::uint64_t SlideHash(int padding) {
    Runtime runtime;
    InstallPhysics(runtime);
    Scene& scene = runtime.Scenes().CreateScene("slide");
    for (int i = 0; i < padding; ++i) scene.CreateObject("padding");
    auto box = [&](const std::string& name, Vector3 p, Vector3 size, Quaternion q) -> GameObject& {
        GameObject& o = scene.CreateObject(name);
        o.GetTransform().SetPositionAndRotation(p, q);
        o.AddComponent<BoxCollider>().SetSize(size);
        return o;
    };
    const Quaternion tilt = glm::angleAxis(15.0f * Math::Deg2Rad, Vector3(1, 0, 0)); // falls towards +z
    box("hill", {0, 0, 0}, {80, 1, 4000}, tilt);
    // The props stand 40 units apart down the slope and are scattered across it by the modulo: i =
    // 5 gives 35 % 30 - 15 = -10.
    for (int i = 0; i < 20; ++i)
        box("prop", tilt * Vector3(float((i * 7) % 30 - 15), 1.0f, -1800.0f + 40.0f * i), {1, 1, 1}, tilt);
    GameObject& sled = box("sled", tilt * Vector3(0, 1.0f, -1900), {0.8f, 0.3f, 1.6f}, tilt);
    auto material = std::make_shared<PhysicMaterial>(0.1f, 0.1f, 0.0f);
    sled.GetComponent<Collider>()->SetSharedMaterial(material);
    // The rider has no body, so its capsule becomes part of the sled's.
    auto& rider = sled.CreateChild("rider").AddComponent<CapsuleCollider>();
    rider.SetCenter({0, 0.6f, 0});
    rider.SetRadius(0.25f);
    auto& body = sled.AddComponent<Rigidbody>();
    sled.AddComponent<Bumper>();
    body.SetMass(60);
    body.SetSleepingAllowed(false);
    body.SetDrag(0.05f);
    body.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    std::vector<Rigidbody*> loose;
    for (int i = 0; i < 8; ++i) {
        GameObject& o = box("crate", tilt * Vector3(float(i) - 4, 2.0f, -1880.0f + 5 * i), {0.5f, 0.5f, 0.5f}, tilt);
        loose.push_back(&o.AddComponent<Rigidbody>());
        o.AddComponent<Bumper>();
    }
    for (int step = 0; step < 3000; ++step) {
        body.AddForce({400.0f * std::sin(step * 0.013f), 0, 0});
        // The sled's collider shares this material, so its friction changes during the ride. It
        // goes through 0.05, 0.10 and 0.15, 100 steps each: step 250 gives 250 / 100 = 2, hence
        // 0.15.
        material->SetDynamicFriction(0.05f + 0.05f * float((step / 100) % 3));
        // Halfway through, 300 on a mass of 60 adds an upward speed of 5.
        if (step == 1500) body.AddForce({0, 300, 0}, ForceMode::Impulse);
        runtime.Frame(0.02);
    }
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&](float f) {
        // The bits are hashed, not a rounded value, so a difference in the last place is enough to
        // change the result.
        hash ^= std::bit_cast<std::uint32_t>(f);
        hash *= 1099511628211ull;
    };
    auto mixBody = [&](const Rigidbody& b) {
        const Vector3 p = b.Position(), v = b.Velocity(), w = b.AngularVelocity();
        const Quaternion q = b.Rotation();
        for (float f : {p.x, p.y, p.z, v.x, v.y, v.z, w.x, w.y, w.z, q.w, q.x, q.y, q.z}) mix(f);
    };
    mixBody(body);
    for (Rigidbody* b : loose) mixBody(*b);
    // The sled starts near z = -1835, which is 1900 times the cosine of 15 degrees.
    EXPECT_GT(body.Position().z, -1800.0f); // it did slide
    return hash;
}

TEST(PhysicsDeterminism, ScriptedSlideEndsInTheSameStateTwice) { EXPECT_EQ(SlideHash(0), SlideHash(37)); }

} // namespace
