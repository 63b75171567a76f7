/*
 * Loads scenes from JSON and checks the objects, references and errors that come out. A test
 * component is registered with the runtime together with a reader for its fields, and the loader
 * calls that reader for each matching entry. The later tests cover twins, binary copies of a
 * scene's text that may stand in for it as long as they match that text exactly. A twin that is
 * out of date or damaged has to give way to the text.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneTwin.h"

#include "TestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Engine;

namespace {

struct Spinner : Component {
    float speed = 1;
    Ref<GameObject> target;
    // Records whether the reference was already resolved when Awake ran, which could not be told
    // after loading has finished.
    bool targetSeenInAwake = false;
    void Awake() override { targetSeenInAwake = static_cast<bool>(target); }
};

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.Components().Register<Spinner>("Spinner", [](Spinner& s, const nlohmann::json& j, SceneReadContext& ctx) {
            // Passing the current value as the fallback keeps the member's own default when the
            // field is absent or of the wrong type.
            s.speed = Fields::Float(j, "speed", s.speed);
            const std::string target = Fields::String(j, "target");
            // Lookup waits until the objects exist, because a target may stand later in the file,
            // as it does for Wheel. The id is captured by value since it is a local. The component
            // and context are captured by reference, so the callback has to run while both are
            // alive.
            ctx.AfterLoad([&s, &ctx, target] { s.target = ctx.FindObject(target); });
        });
    }
    Runtime runtime;
};

// Mixes valid entries with an unknown component type and a speed given as text. The target names
// the object's id, "flag", and not its name, "Flag".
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
    // Wheel has no position of its own, so its world y is the 2 of its parent.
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
    // The text has two top-level objects, so two roots are returned. With a parent given they
    // become its children instead of roots of the scene.
    auto roots = SceneFile::Instantiate(nlohmann::json::parse(LevelJson), scene, &holder);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->Parent(), &holder);
    EXPECT_TRUE(roots[0]->ActiveInHierarchy());
}

TEST_F(SceneFileTest, MissingOrMalformedFilesFailCleanly) {
    TestSupport::TempDir dir;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the load.
    std::ofstream(dir.Path() / "Broken.scene.json") << "{ not json";
    runtime.Scenes().AddSceneFolder(dir.Path());
    LogCapture log;
    EXPECT_EQ(runtime.Scenes().LoadScene("Broken"), nullptr);
    EXPECT_EQ(runtime.Scenes().LoadScene("Nowhere"), nullptr);
    // The file exists in the folder, but a name that steps out of it is refused. Each of the three
    // failures returns null, logs one error and leaves no scene behind.
    EXPECT_EQ(runtime.Scenes().LoadScene("../Broken"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(runtime.Scenes().SceneCount(), 0u);
}

TEST_F(SceneFileTest, LoadsByNameFromSceneFolder) {
    TestSupport::TempDir dir;
    std::ofstream(dir.Path() / "Level_01.scene.json") << LevelJson;
    runtime.Scenes().AddSceneFolder(dir.Path());
    // The name is given without folder or suffix, and the loader finds Level_01.scene.json from
    // it.
    Scene* scene = runtime.Scenes().LoadScene("Level_01");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->RootCount(), 2u);
}

// Equal down to each number's kind and bits: what a reader sees from the text.
bool Same(const nlohmann::json& a, const nlohmann::json& b) {
    // The library's own == treats 1 and 1.0 as equal. Comparing types first separates signed,
    // unsigned and floating numbers. Checking sizes here lets the loops below walk both sides
    // without a bounds check on the second.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        // Objects keep their keys sorted, so walking both in step pairs up equal keys whatever
        // order the text had.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !Same(*i, *j)) return false;
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    // Bits are compared because == would accept 0.0 for -0.0.
    if (a.is_number_float())
        return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    return a == b;
}

// Binary mode keeps line endings as they are: a twin is matched against the exact bytes of its
// text.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The header is made from the text and the body from the document, and nothing here requires the
// two to agree. One test relies on that.
void WriteTwin(const std::filesystem::path& file, std::string_view text, const nlohmann::json& document) {
    const auto packed = nlohmann::json::to_msgpack(document);
    std::ofstream out(file, std::ios::binary);
    out << SceneTwin::Header(text);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
}

TEST(SceneTwin, EveryBuiltSceneHasATwinThatReadsAsItsText) {
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BRINDLE_SCENES_DIR)) {
        const auto& path = entry.path();
        if (!path.string().ends_with(".scene.json")) continue;
        ++scenes;
        SCOPED_TRACE(path.filename().string());
        const std::string text = Slurp(path);
        const std::string twin = Slurp(path.parent_path() / SceneTwin::TwinName(path.filename().string()));
        const auto fromTwin = SceneFile::FromTwin(twin, text);
        ASSERT_TRUE(fromTwin.has_value());
        EXPECT_TRUE(Same(*fromTwin, nlohmann::json::parse(text)));
    }
    // Guards against a wrong or empty folder, where the loop would check nothing and pass.
    EXPECT_GT(scenes, 10);
}

TEST_F(SceneFileTest, ATwinIsReadOnlyWhileItBelongsToItsText) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "Level_01.scene.json";
    const auto twin = dir.Path() / "Level_01.scene.msgpack";
    const std::string text = LevelJson;
    // A twin saying something else than its text shows which of the two was read.
    nlohmann::json marked = nlohmann::json::parse(text);
    // Leaves one object in the twin against two in the text, so a count of 1 means the twin was
    // read, 2 the text, and -1 that neither could be.
    marked["objects"].erase(1);
    const auto roots = [&] {
        auto document = SceneFile::Read(file);
        return document ? static_cast<int>((*document)["objects"].size()) : -1;
    };
    std::ofstream(file, std::ios::binary) << text;
    WriteTwin(twin, text, marked);
    EXPECT_EQ(roots(), 1) << "the twin of this very text";

    // A trailing space leaves the JSON's meaning unchanged, but the text is no longer the one the
    // header was made from, so the twin is passed over.
    std::ofstream(file, std::ios::binary) << text << ' ';
    EXPECT_EQ(roots(), 2) << "the text was edited after the twin was made";

    // Puts the matching text back, so from here on damage is the only reason to reject the twin.
    std::ofstream(file, std::ios::binary) << text;
    const std::string whole = Slurp(twin);
    // The cases are a body cut short by three bytes, one byte too many, a file of ten bytes, and a
    // valid header followed by 0xc1, a byte MessagePack never uses. Each must fall back to the
    // text without failing the read.
    for (const std::string& damaged :
         {whole.substr(0, whole.size() - 3), whole + "x", whole.substr(0, 10), std::string(SceneTwin::Header(text)) + "\xc1"}) {
        std::ofstream(twin, std::ios::binary) << damaged;
        EXPECT_EQ(roots(), 2) << "a damaged twin of " << damaged.size() << " bytes";
    }
}

} // namespace
