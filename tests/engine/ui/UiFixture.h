/*
 * Gives each test a fresh runtime, UI system and empty scene, while the font and icon atlas are
 * built on first use and shared by the tests of the process. Tests add objects with Builder,
 * PlainCanvas and Child, then call ui.Refresh() before comparing world rectangles through
 * ExpectRect.
 */
#pragma once
// A runtime with the UI system and one scene, a 1000×2000 screen and, on demand, the shipped
// font and the procedural icon atlas.
#include "engine/core/ApplicationPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <memory>

class UiFixture : public ::testing::Test {
protected:
    // Both references point into runtime, so runtime must stay declared before them: members are
    // initialised in declaration order, not in the order written here.
    UiFixture() : ui(runtime.AddSystem<Engine::UiSystem>(runtime)), scene(runtime.Scenes().CreateScene("ui")) {
        ui.SetScreen({1000, 2000});
    }

    // Glyphs added by one test stay for the next, so a test that counts them needs its own font.
    // Callers check for null where they depend on it.
    static std::shared_ptr<Engine::Font> SharedFont() {
        static std::shared_ptr<Engine::Font> font = Engine::Font::LoadDefault(Engine::ApplicationPaths::Resolve().content);
        return font;
    }
    static const Engine::SpriteAtlas& Icons() {
        static std::unique_ptr<Engine::SpriteAtlas> atlas = Engine::ProceduralSprites::Build();
        return *atlas;
    }
    Engine::UiBuilder Builder() { return Engine::UiBuilder(SharedFont(), &Icons()); }

    // A canvas without a scaler: canvas units are pixels.
    Engine::GameObject& PlainCanvas(const char* name = "Canvas", int sortOrder = 0) {
        auto& root = scene.CreateObject(name);
        root.AddComponent<Engine::RectTransform>();
        root.AddComponent<Engine::Canvas>().SetSortOrder(sortOrder);
        return root;
    }
    static Engine::RectTransform& Child(Engine::GameObject& parent, const char* name) {
        return parent.CreateChild(name).AddComponent<Engine::RectTransform>();
    }

    Engine::Runtime runtime;
    Engine::UiSystem& ui;
    Engine::Scene& scene;
};

inline void ExpectRect(const Engine::Rect& actual, const Engine::Rect& expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}
