/*
 * Runs UI code on a real runtime whose frames are advanced by hand, on a 1280 x 720 screen. The
 * constructor points the shared local storage at a database in a temporary folder and the
 * destructor detaches it, so no test sees another's saved data.
 */
#pragma once
// A runtime with tweens and the UI, one scene, and helpers to step frames.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/storage/LocalStorage.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

class UiTestFixture : public ::testing::Test {
protected:
    UiTestFixture()
        : tweens(runtime.AddSystem<Engine::TweenManager>(runtime)), ui(runtime.AddSystem<Engine::UiSystem>(runtime)),
          scene(runtime.Scenes().CreateScene("ui")) {
        ui.SetScreen({1280, 720});
        Frostmere::LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
    }
    ~UiTestFixture() override { Frostmere::LocalStorage::SetStore(nullptr); }

    // Runs whole frames until the time is covered; the tolerance stops rounding from adding one
    // more.
    void Step(double seconds, double frame = 1.0 / 30.0) {
        for (double t = 0; t < seconds - 1e-9; t += frame) runtime.Frame(frame);
    }
    Engine::GameObject& Rect(Engine::GameObject* parent, const char* name) {
        auto& o = parent ? parent->CreateChild(name) : scene.CreateObject(name);
        o.AddComponent<Engine::RectTransform>();
        return o;
    }

    // Declared first and so destroyed last, after the runtime.
    TestSupport::TempDir dir;
    Engine::Runtime runtime;
    Engine::TweenManager& tweens;
    Engine::UiSystem& ui;
    Engine::Scene& scene;
};
