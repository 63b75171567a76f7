// The upgrade showcase: its steps at their (sped-up) times, and a cancelled showcase that still
// shows the new level, hides the window and gives the brain its blend back.
#include "engine/async/TaskScheduler.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/economy/EconomyRunLink.h"
#include "game/run/rider/Upgradable.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Economy;

namespace {

// Plays the upgrade showcase in a small scene and checks what it has done at chosen moments.
// CountingLevel counts the apply calls it receives. Stage hands that level, the menu camera and
// the brain to the controller through IUpgradeStage, and the window callbacks write back into
// Stage. Play starts the task and Frames moves the clock on, so the expectations read the shared
// Stage between two steps. One test runs to the end, the other cancels before the first timed
// step.
class CountingLevel final : public UpgradeInfo {
public:
    int preApplied = 0, applied = 0, appliedWithFx = 0;

protected:
    void OnPreApply() override { ++preApplied; }
    void OnApply(bool fx) override {
        ++applied;
        appliedWithFx += fx ? 1 : 0;
    }
};

// Member order matters: tasks and scene are references obtained from runtime, and look comes from
// scene. The controller receives a pointer to this object, so a Stage must outlive every
// controller it makes.
struct Stage final : IUpgradeStage {
    Engine::Runtime runtime;
    Engine::TaskScheduler& tasks = runtime.AddSystem<Engine::TaskScheduler>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("showcase");
    Engine::GameObject& look = scene.CreateObject("Look");
    CountingLevel* level = nullptr;
    Engine::GameObject* camera = nullptr;
    Engine::VirtualCamera* menu = nullptr;
    Engine::CameraBrain* brain = nullptr;
    bool windowShown = true;
    std::string text;
    int menuActivations = 0;

    Stage() {
        Engine::GameObject& o = look.CreateChild("Level1");
        // The camera sits below this hidden level, so it can only become active in the hierarchy
        // if the showcase moves it out.
        o.SetActive(false);
        level = &o.AddComponent<CountingLevel>();
        level->Name = "RED SLINGSHOT";
        camera = &o.CreateChild("ShowcaseCamera");
        camera->SetActive(false);
        level->Camera = Engine::Ref<Engine::GameObject>(camera);
        Engine::GameObject& m = scene.CreateObject("Menu");
        menu = &m.AddComponent<Engine::VirtualCamera>();
        brain = &scene.CreateObject("Main").AddComponent<Engine::CameraBrain>();
        // The 0.8 s blend differs from the 0.5 s used while filming, so a missing restore would
        // show.
        brain->defaultBlend = {Engine::CameraBlendStyle::EaseInOut, 0.8f, {}};
    }
    UpgradeInfo* LevelOf(UpgradeType type, int) override { return type == UpgradeType::Slingshot ? level : nullptr; }
    Engine::VirtualCamera* MenuCamera() override {
        ++menuActivations;
        return menu;
    }
    Engine::CameraBrain* Brain() override { return brain; }

    UpgradeShowcaseController Controller() {
        UpgradeShowcaseController::Window window;
        window.setText = [this](const std::string& t) { text = t; };
        window.show = [this](bool shown, bool) { windowShown = shown; };
        return UpgradeShowcaseController(tasks, &runtime.GetTime(), this, std::move(window));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(0.05);
    }
};

} // namespace

TEST(UpgradeShowcase, FilmsTheLevelAppliesItShowsTheWindowAndReturnsToTheMenu) {
    Stage stage;
    auto controller = stage.Controller(); // speed 2: 0.125, 0.5, 0.8, 1.5 and 2.0 s
    auto task = controller.Play({UpgradeType::Slingshot, 1, "Slingshot"}, {});
    // The title comes from the level's Name, not from the "Slingshot" in the request. These first
    // four checks run before any frame, so Play must do this part at once.
    EXPECT_EQ(stage.text, "RED SLINGSHOT");
    EXPECT_FALSE(stage.windowShown);
    EXPECT_TRUE(stage.camera->ActiveInHierarchy()) << "the camera leaves its hidden level and goes live";
    EXPECT_FLOAT_EQ(stage.brain->defaultBlend.time, 0.5f);

    stage.Frames(3); // 0.15 s
    EXPECT_EQ(stage.level->preApplied, 1);
    EXPECT_EQ(stage.level->applied, 0);
    stage.Frames(8); // 0.55 s
    EXPECT_EQ(stage.level->appliedWithFx, 1);
    EXPECT_TRUE(stage.level->GetGameObject().ActiveSelf());
    EXPECT_FALSE(stage.windowShown);
    stage.Frames(6); // 0.85 s
    EXPECT_TRUE(stage.windowShown);
    EXPECT_EQ(stage.menuActivations, 0);
    stage.Frames(14); // 1.55 s
    EXPECT_EQ(stage.menuActivations, 1);
    EXPECT_FALSE(stage.camera->ActiveSelf());
    EXPECT_EQ(stage.camera->Parent(), &stage.level->GetGameObject()) << "back under its level";
    EXPECT_FALSE(stage.windowShown);
    // 39 frames make 1.95 s, just short of the last step at 2.0 s; two more reach 2.05 s and
    // finish the task.
    stage.Frames(8); // 1.95 s
    EXPECT_FALSE(task.IsCompleted());
    stage.Frames(2);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsCancelled());
    EXPECT_FLOAT_EQ(stage.brain->defaultBlend.time, 0.8f);
}

TEST(UpgradeShowcase, ACancelledShowcaseStillShowsTheLevelWithoutEffectsAndRestoresTheBlend) {
    Stage stage;
    auto controller = stage.Controller();
    Engine::CancellationSource cancel;
    auto task = controller.Play({UpgradeType::Slingshot, 1, "Slingshot"}, cancel.Token());
    stage.Frames(1);
    // Only 0.05 s have passed, less than the 0.125 s of the first step, so the single apply
    // counted below must come from the cancel path.
    cancel.Cancel();
    stage.Frames(2);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.IsCancelled());
    EXPECT_EQ(stage.level->applied, 1);
    EXPECT_EQ(stage.level->appliedWithFx, 0);
    EXPECT_TRUE(stage.level->GetGameObject().ActiveSelf());
    EXPECT_FALSE(stage.camera->ActiveSelf());
    EXPECT_EQ(stage.camera->Parent(), &stage.level->GetGameObject());
    EXPECT_FALSE(stage.windowShown);
    EXPECT_EQ(stage.menuActivations, 0) << "the menu camera waits for the menu";
    EXPECT_FLOAT_EQ(stage.brain->defaultBlend.time, 0.8f);
}
