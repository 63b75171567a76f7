/*
 * Builds a small scene with four virtual cameras and checks which one shows in each game state,
 * how the rider camera follows, and how speed shapes its lens, shake and wind sounds. The fixture
 * wires a manager and a rider-camera controller together; the tests raise events on the shared
 * bus, set a fake body's velocity, advance frames and read the results off the cameras. Each step
 * starts from the state the last one left, so the order of events and frames matters. A default
 * frame is a sixtieth of a second, which makes 20 frames a third of the one-second booster fade.
 */
#include "game/world/CameraFxController.h"
#include "game/world/CamerasManager.h"
#include "game/world/WorldTestSupport.h"

#include "game/shell/events/EventBus.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Frostmere {
namespace {

using Testing::FakeBody;

// The raw pointers below refer to objects that live in the scene of _world, so they hold only as
// long as the fixture does. The body is the one thing the fixture owns apart from the world.
class CamerasFixture : public ::testing::Test {
protected:
    CamerasFixture() {
        auto& scene = _world.scene;
        auto& main = scene.CreateObject("Main");
        main.AddComponent<Engine::Camera>();
        // With a cut as the default blend a camera change takes effect at once, so no test has to
        // wait for a transition before it reads a pose.
        main.AddComponent<Engine::CameraBrain>().defaultBlend = Engine::CameraBlendDefinition::Cut();
        _slingshot = &MakeCamera("Slingshot", {0, 5, -10});
        _slingshotCut = &MakeCamera("SlingshotCut", {3, 6, -12});
        // With the rider at the origin this is exactly where the follow offset (0, 3, -8) puts the
        // camera, so it starts in place.
        _sled = &MakeCamera("Sled", {0, 3, -8});
        _menu = &MakeCamera("Menu", {10, 10, 10});
        // The controller sits on the sled camera's own object. Switching that object off and on
        // therefore also disables and enables the controller, which the wind and offset tests rely
        // on.
        _fx = &_sled->GetGameObject().AddComponent<CameraFxController>();
        auto& root = scene.CreateObject("Cameras");
        _manager = &root.AddComponent<CamerasManager>();
        // The manager's references are filled in after AddComponent has returned, so they must all
        // be set before the first event is raised or the first frame runs.
        _manager->_slingshot = _slingshot;
        _manager->_slingshotCut = _slingshotCut;
        _manager->_sled = _sled;
        _manager->_menu = _menu;
        _manager->_cameraFxController = _fx;
        _rider = &scene.CreateObject("Rider");
        _body = std::make_unique<FakeBody>(*_rider);
    }
    Engine::VirtualCamera& MakeCamera(const char* name, const Engine::Vector3& at) {
        auto& o = _world.scene.CreateObject(name);
        o.GetTransform().SetPosition(at);
        return o.AddComponent<Engine::VirtualCamera>();
    }
    // The order is slingshot, slingshot cut, sled, menu, and the expected arrays use the same one.
    // Changing it here means changing every table that is compared with it.
    std::array<bool, 4> Shown() const {
        return {_slingshot->GetGameObject().ActiveSelf(), _slingshotCut->GetGameObject().ActiveSelf(),
                _sled->GetGameObject().ActiveSelf(), _menu->GetGameObject().ActiveSelf()};
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the body below
    // is built on an object of this world's scene.
    Testing::WorldRuntime _world;
    Engine::VirtualCamera* _slingshot = nullptr;
    Engine::VirtualCamera* _slingshotCut = nullptr;
    Engine::VirtualCamera* _sled = nullptr;
    Engine::VirtualCamera* _menu = nullptr;
    CameraFxController* _fx = nullptr;
    CamerasManager* _manager = nullptr;
    Engine::GameObject* _rider = nullptr;
    std::unique_ptr<FakeBody> _body;
};

// All rows run against one manager, so each also proves that the camera of the row before was
// hidden again. The cut flag matters only in the Slingshot state; in Play both values show the
// sled camera. No frame is run, so the manager has to react inside Raise itself.
TEST_F(CamerasFixture, EachGameStateShowsItsCamera) {
    const struct {
        GameState state;
        bool cut;
        std::array<bool, 4> shown; // slingshot, cut, sled, menu
    } cases[] = {
        {GameState::Menu, false, {false, false, false, true}},
        {GameState::Shop, false, {false, false, false, true}},
        {GameState::Slingshot, false, {true, false, false, false}},
        {GameState::Slingshot, true, {false, true, false, false}},
        {GameState::Play, false, {false, false, true, false}},
        {GameState::Play, true, {false, false, true, false}},
        {GameState::GameOver, false, {false, false, false, false}},
        {GameState::LevelUp, false, {false, false, false, false}},
        {GameState::ChestOpening, false, {false, false, false, false}},
        {GameState::IAPStore, false, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(c.state, GameState::Menu, c.cut, false));
        EXPECT_EQ(Shown(), c.shown) << "state " << static_cast<int>(c.state) << " cut " << c.cut;
    }
    // The last row left all cameras hidden. A manager that still listened would now show the menu
    // camera, so four times false proves that the event was not handled.
    _manager->GetGameObject().SetActive(false);
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Menu, GameState::Play, false, false));
    // The extra parentheses keep the preprocessor from taking the commas inside the braces for
    // separators between macro arguments.
    EXPECT_EQ(Shown(), (std::array<bool, 4>{false, false, false, false})) << "a disabled manager does not listen";
}

// The sled camera may take over the slingshot camera's pose only when Play follows Slingshot. The
// same slingshot pose is in place for both transitions, so the previous state in the event is what
// makes the difference.
TEST_F(CamerasFixture, TheRunStartsFromTheSlingshotViewOnlyAfterTheSlingshot) {
    _world.Frames(1);
    _slingshot->GetTransform().SetPositionAndRotation({1, 7, -20}, Engine::Math::EulerDegrees({20, 10, 0}));
    EventBus<PhysicsBodyChangedEvent>::Raise(PhysicsBodyChangedEvent(_body.get()));
    // The rider is put far from the slingshot camera so that the two outcomes cannot be confused:
    // following puts the sled camera near (0, 3, 32), more than 50 m from (1, 7, -20).
    _rider->GetTransform().SetPosition({0, 0, 40});

    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Play, GameState::Menu, false, false));
    _world.Frames(1);
    EXPECT_GT(glm::distance(_sled->GetTransform().Position(), Engine::Vector3(1, 7, -20)), 5.0f) << "Menu to Play";

    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Slingshot, GameState::Play, false, false));
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Play, GameState::Slingshot, false, false));
    _world.Frames(1);
    EXPECT_LT(glm::distance(_sled->GetTransform().Position(), Engine::Vector3(1, 7, -20)), 1e-4f)
        << "the forced pose holds for the frame of the change";
    // Damping is turned on only now, after the forced pose has been checked. The camera starts
    // about 60 m from the rider; its follow offset alone is about 8.5 m long, so the limit of 20 m
    // leaves room for some lag but not for a camera that stayed behind.
    _sled->positionDamping = 0.5f;
    _world.Frames(30);
    EXPECT_LT(glm::distance(_sled->GetTransform().Position(), _rider->GetTransform().Position()), 20.0f)
        << "then the camera follows the rider";
}

// The object is inactive while its components are added and the target is set, so the controller
// learns of its body before it wakes. The target has to survive until activation: the rider at (0,
// 0, 50) plus the offset (0, 3, -8) gives the expected (0, 3, 42).
TEST_F(CamerasFixture, ABodyAnnouncedBeforeTheRiderCameraWakesIsStillFollowed) {
    auto& object = _world.scene.CreateObject("LateSled");
    object.SetActive(false);
    auto& camera = object.AddComponent<Engine::VirtualCamera>();
    camera.priority = 100;
    auto& fx = object.AddComponent<CameraFxController>();
    fx.SetTarget(_body.get());
    _rider->GetTransform().SetPosition({0, 0, 50});
    object.SetActive(true);
    _world.Frames(2);
    EXPECT_LT(glm::distance(object.GetTransform().Position(), Engine::Vector3(0, 3, 42)), 1e-3f);
}

TEST_F(CamerasFixture, FarClipOverrideRestoresTheFirstRecordedPlanes) {
    // Four different values, so that a restore which mixed up the cameras or used one value for
    // all of them would show.
    const float original[] = {1000, 800, 1200, 600};
    auto cameras = _manager->VirtualCameras();
    for (std::size_t i = 0; i < 4; ++i) cameras[i]->lens.farClipPlane = original[i];

    _manager->ClearFarClipPlaneOverride();
    EXPECT_EQ(_slingshot->lens.farClipPlane, 1000.0f) << "nothing to clear yet";

    _manager->SetFarClipPlaneOverride(500);
    for (auto* c : cameras) EXPECT_EQ(c->lens.farClipPlane, 500.0f);
    _manager->ClearFarClipPlaneOverride();
    // Two overrides in a row without a clear between them. The second must not record the 800 set
    // by the first as an original, or the clear below would bring back 800 instead of 1000, 800,
    // 1200 and 600.
    _manager->SetFarClipPlaneOverride(800);
    _manager->SetFarClipPlaneOverride(300);
    for (auto* c : cameras) EXPECT_EQ(c->lens.farClipPlane, 300.0f);
    _manager->ClearFarClipPlaneOverride();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cameras[i]->lens.farClipPlane, original[i]) << i;
}

TEST_F(CamerasFixture, FieldOfViewFollowsSpeedBoosterAndMagnet) {
    const struct {
        float speed;
        bool booster, magnet;
        float expected;
    } cases[] = {
        {0, false, false, 50},      {10, false, false, 50},    {60, false, false, 57.5f}, {110, false, false, 65},
        {300, false, false, 93.5f}, {1000, false, false, 110}, {110, true, false, 75},    {110, false, true, 70},
        {1000, true, true, 125},    {5, true, true, 65},
    };
    for (const auto& c : cases) {
        EventBus<BoosterStateChangedEvent>::Raise(
            BoosterStateChangedEvent(c.booster ? BoosterState::Active : BoosterState::Available));
        EventBus<PlayerMagnetStateChangedEvent>::Raise(PlayerMagnetStateChangedEvent(c.magnet));
        // Rows with the booster need no wait, because the kick is there at once. A row without it
        // may follow one that had it, so 70 frames are run to outlast the 60 of the fade.
        if (!c.booster) _world.Frames(70); // the booster kick fades out over a second
        EXPECT_NEAR(_fx->TargetFieldOfView(c.speed), c.expected, 1e-3f)
            << c.speed << " m/s booster " << c.booster << " magnet " << c.magnet;
    }
}

TEST_F(CamerasFixture, TheLensEasesTowardsTheTargetAndTheCameraShakesAtSpeed) {
    EventBus<PhysicsBodyChangedEvent>::Raise(PhysicsBodyChangedEvent(_body.get()));
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Play, GameState::Menu, false, false));
    _rider->GetTransform().SetPosition({0, 0, 20});
    _body->velocity = {0, 0, 5};
    // Two seconds at 5 m/s, below the 10 m/s where widening begins, bring the lens to rest at 50.
    // The single frame at 110 m/s below then starts from a known value.
    _world.Frames(120);
    EXPECT_NEAR(_sled->lens.fieldOfView, 50.0f, 0.05f);
    EXPECT_EQ(_sled->noise.amplitudeGain, 0.0f) << "no shake below the threshold";

    _body->velocity = {0, 0, 110};
    _world.Frames(1);
    EXPECT_GT(_sled->lens.fieldOfView, 50.0f);
    EXPECT_LT(_sled->lens.fieldOfView, 65.0f) << "eased, not snapped";
    _world.Frames(120);
    EXPECT_NEAR(_sled->lens.fieldOfView, 65.0f, 0.05f);
    EXPECT_NEAR(_sled->noise.amplitudeGain, 1.0f, 1e-4f);
}

// A fade that is still running when the booster starts again must be cancelled, not just
// overwritten once. Otherwise its remaining 40 frames would go on lowering the new kick.
TEST_F(CamerasFixture, BoosterKickIsNotLostToAnEarlierFade) {
    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Active));
    EXPECT_EQ(_fx->BoosterFov(), 10.0f);
    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Ended));
    _world.Frames(20); // a third into the fade
    EXPECT_GT(_fx->BoosterFov(), 0.0f);
    EXPECT_LT(_fx->BoosterFov(), 10.0f);

    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Active));
    // 90 frames are more than the old fade had left, so a fade that survived would have finished
    // by now.
    _world.Frames(90);
    EXPECT_EQ(_fx->BoosterFov(), 10.0f) << "the old fade would have taken it to 0";

    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Ended));
    _world.Frames(70);
    EXPECT_EQ(_fx->BoosterFov(), 0.0f);
}

TEST_F(CamerasFixture, WindSoundsFollowTheMeanSpeedQuieterOnTheGround) {
    auto& wind = _world.scene.CreateObject("Wind").AddComponent<AdaptiveSound>();
    auto& skydive = _world.scene.CreateObject("Skydive").AddComponent<AdaptiveSound>();
    _fx->_windSound = &wind;
    _fx->_skydiveSound = &skydive;
    EventBus<PhysicsBodyChangedEvent>::Raise(PhysicsBodyChangedEvent(_body.get()));
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Play, GameState::Menu, false, false));
    _body->velocity = {0, 0, 60};
    _body->grounded = true;
    // The sounds use a mean speed, so ten seconds at constant velocity are run to let it settle.
    // On the ground the level is 60 / 120 / 3, about 0.167; in the air the division by 3 falls
    // away and it is 0.5.
    _world.Frames(600);
    EXPECT_NEAR(wind.Value(), 60.0f / 120 / 3, 1e-3f);
    EXPECT_EQ(skydive.Value(), wind.Value());
    _body->grounded = false;
    _world.Frames(600);
    EXPECT_NEAR(wind.Value(), 0.5f, 1e-3f);
    // No frame runs between this and the checks, so the sounds have to be silenced by the
    // deactivation itself. A controller that is off gets no later update in which to do it.
    _sled->GetGameObject().SetActive(false);
    EXPECT_EQ(wind.Value(), 0.0f) << "silent when the rider camera goes";
    EXPECT_EQ(skydive.Value(), 0.0f);
}

// Vertical velocity decides the height: falling at 20 m/s settles the offset at 6, climbing at 4
// m/s settles it at 3. Each phase gets ten seconds because the offset moves gradually.
TEST_F(CamerasFixture, CameraRisesWhenFallingAndReturnsToTheAuthoredOffsetWhenEnabled) {
    EventBus<PhysicsBodyChangedEvent>::Raise(PhysicsBodyChangedEvent(_body.get()));
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Play, GameState::Menu, false, false));
    _body->velocity = {0, -20, 30};
    _world.Frames(600);
    EXPECT_NEAR(_sled->followOffset.y, 6.0f, 0.01f) << "falling fast lifts the camera to its top height";
    _body->velocity = {0, 4, 30};
    _world.Frames(600);
    EXPECT_NEAR(_sled->followOffset.y, 3.0f, 0.01f);

    // The offset is compared exactly and without running a frame, so it has to be put back during
    // the enable itself rather than eased there.
    _sled->GetGameObject().SetActive(false);
    _sled->GetGameObject().SetActive(true);
    EXPECT_EQ(_sled->followOffset, Engine::Vector3(0, 3, -8)) << "back to the authored offset";
}

} // namespace
} // namespace Frostmere
