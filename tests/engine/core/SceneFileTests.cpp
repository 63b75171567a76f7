#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"

#include "TestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

using namespace Engine;

namespace {

struct Spinner : Component {
    float speed = 1;
    Ref<GameObject> target;
    bool targetSeenInAwake = false;
    void Awake() override { targetSeenInAwake = static_cast<bool>(target); }
};

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.Components().Register<Spinner>("Spinner", [](Spinner& s, const nlohmann::json& j, SceneReadContext& ctx) {
            s.speed = Fields::Float(j, "speed", s.speed);
            const std::string target = Fields::String(j, "target");
            ctx.AfterLoad([&s, &ctx, target] { s.target = ctx.FindObject(target); });
        });
    }
    Runtime runtime;
};

const char* LevelJson = R"({
  "objects": [
    {"name": "Root", "position": [1, 2, 3], "children": [
      {"name": "Wheel", "components": [{"type": "Spinner", "speed": 4.5, "target": "flag"}]},
      {"name": "Hidden", "active": false}
    ]},
    {"name": "Flag", "id": "flag", "layer": 11, "tag": "Finish",
     "components": [{"type": "NotAType"}, {"type": "Spinner", "speed": "fast"}]}
  ]
})";

TEST_F(SceneFileTest, BuildsObjectsResolvesReferencesBeforeAwake) {
    LogCapture log;
    Scene* scene = runtime.Scenes().LoadSceneFromJson("Level", nlohmann::json::parse(LevelJson));
    ASSERT_NE(scene, nullptr);
    GameObject* wheel = scene->Find("Root/Wheel");
    ASSERT_NE(wheel, nullptr);
    auto* spinner = wheel->GetComponent<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->speed, 4.5f);
    EXPECT_TRUE(spinner->targetSeenInAwake);
    EXPECT_EQ(spinner->target.Get(), scene->Find("Flag"));
    EXPECT_NEAR(wheel->GetTransform().Position().y, 2, 1e-5);
    EXPECT_FALSE(scene->Find("Root/Hidden")->ActiveSelf());
    EXPECT_EQ(scene->Find("Flag")->Layer(), 11);
    EXPECT_TRUE(scene->Find("Flag")->CompareTag("Finish"));
    // A mistyped field keeps the default; an unknown type is skipped with a warning.
    EXPECT_FLOAT_EQ(scene->Find("Flag")->GetComponent<Spinner>()->speed, 1.0f);
    EXPECT_TRUE(log.Contains("NotAType"));
}

TEST_F(SceneFileTest, PrefabInstantiatesUnderParent) {
    Scene& scene = runtime.Scenes().CreateScene("Game");
    GameObject& holder = scene.CreateObject("Holder");
    auto roots = SceneFile::Instantiate(nlohmann::json::parse(LevelJson), scene, &holder);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->Parent(), &holder);
    EXPECT_TRUE(roots[0]->ActiveInHierarchy());
}

TEST_F(SceneFileTest, MissingOrMalformedFilesFailCleanly) {
    TestSupport::TempDir dir;
    std::ofstream(dir.Path() / "Broken.scene.json") << "{ not json";
    runtime.Scenes().AddSceneFolder(dir.Path());
    LogCapture log;
    EXPECT_EQ(runtime.Scenes().LoadScene("Broken"), nullptr);
    EXPECT_EQ(runtime.Scenes().LoadScene("Nowhere"), nullptr);
    EXPECT_EQ(runtime.Scenes().LoadScene("../Broken"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(runtime.Scenes().SceneCount(), 0u);
}

TEST_F(SceneFileTest, LoadsByNameFromSceneFolder) {
    TestSupport::TempDir dir;
    std::ofstream(dir.Path() / "Level_01.scene.json") << LevelJson;
    runtime.Scenes().AddSceneFolder(dir.Path());
    Scene* scene = runtime.Scenes().LoadScene("Level_01");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->RootCount(), 2u);
}

} // namespace
