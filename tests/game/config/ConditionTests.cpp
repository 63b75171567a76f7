// Database conditions: comparisons, the asset form, and the scene components' callback rules.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/config/DataSetConfigCSV.h"
#include "game/config/DatabaseConditionMono.h"
#include "game/config/DatabaseConditionSO.h"
#include "game/config/DatabaseConditionSwitchMono.h"
#include "game/config/DatabaseController.h"
#include "game/config/MultiDatabaseConditionMono.h"
#include "tests/game/config/FakeRemoteConfig.h"

#include <gtest/gtest.h>

using namespace Frostmere::Runtime::Database;
using namespace Frostmere::Runtime::Utils::Database;

// Puts one small flags table behind a database controller, then asks questions of it through the
// plain evaluator, the asset form and three scene components. The evaluator and the asset are
// called directly and answer with a bool. The components answer through callbacks when their
// object is enabled, so those tests set an object inactive, fill the component in, switch it on
// and read the shared list of calls. An incomplete path is where the forms differ: the asset
// answers true with a warning, while the switch and the multi-condition log and run no callback at
// all.
class Conditions : public ::testing::Test {
protected:
    ConfigTests::FakeRemoteConfig remote;
    // Built in SetUp, once the data sets exist. It is declared after the remote config it is
    // given, so it is destroyed first.
    std::unique_ptr<DatabaseController> registry;
    Engine::LogCapture log;

    void SetUp() override {
        DatabaseDataSets dataSets;
        // Both thousands are distinct floats from 1000.0f, since floats near 1000 lie about
        // 0.00006 apart. A difference of 0.0005 has to count as equal and one of 0.002 must not.
        dataSets.Add(std::make_shared<DataSetConfigCSV>(
            "Flags", "", "", "id,value\non,true\nthousand,1000.0005\nfar,1000.002\nzero,0\nempty,\nword,Snow\n",
            EDataSetSeparatorType::Csv, std::vector<std::string>{"value"}));
        registry = std::make_unique<DatabaseController>(std::move(dataSets), remote);
        // The remote is made ready before the tick, so the controller's first update already meets
        // a ready remote.
        remote.BecomeReady();
        registry->Tick(0);
    }

    // Fills in only the path and the type. The reference value to compare with is left to the
    // caller, who sets the field that belongs to the type.
    static DatabaseConditionValues Values(ConditionType type, const char* item) {
        DatabaseConditionValues values;
        values._path = {"Flags", item, "value"};
        values._type = type;
        return values;
    }
};

TEST_F(Conditions, ComparisonsFollowTheirTypes) {
    struct Case {
        const char* item;
        ConditionType type;
        bool boolValue;
        int intValue;
        float floatValue;
        const char* stringValue;
        bool expected;
    };
    // Each row sets the reference for its own type, and the cell is converted to that type before
    // comparing. "on" read as a float gives 0, and 0 against 1e-30 must differ, so the tolerance
    // that lets 1000.0005 pass for 1000 has to shrink near zero.
    const Case cases[] = {
        {"on", ConditionType::Bool, true, 0, 0, "", true},
        {"missing", ConditionType::Bool, false, 0, 0, "", true}, // a missing cell reads false
        {"missing", ConditionType::Int, false, 0, 0, "", true},
        {"zero", ConditionType::Int, false, 1, 0, "", false},
        {"thousand", ConditionType::Float, false, 0, 1000.0f, "", true},
        {"far", ConditionType::Float, false, 0, 1000.0f, "", false},
        {"zero", ConditionType::Float, false, 0, 0.0f, "", true},
        {"on", ConditionType::Float, false, 0, 1e-30f, "", false},
        {"missing", ConditionType::String, false, 0, 0, "", false}, // none never equals empty text
        {"empty", ConditionType::String, false, 0, 0, "", true},
        {"word", ConditionType::String, false, 0, 0, "snow", false},
        {"word", ConditionType::String, false, 0, 0, "Snow", true},
    };
    for (const Case& c : cases) {
        // Several rows share an item, so the trace adds the type's number to tell them apart.
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(static_cast<int>(c.type)));
        auto values = Values(c.type, c.item);
        values._boolValue = c.boolValue;
        values._intValue = c.intValue;
        values._floatValue = c.floatValue;
        values._stringValue = c.stringValue;
        EXPECT_EQ(DatabaseConditionEvaluator::Evaluate(values), c.expected);
        // The asset form must give the same answer as the evaluator for a complete path.
        EXPECT_EQ(DatabaseConditionSO("asset", values).Evaluate(), c.expected);
    }
    // A type the evaluator does not know passes as true, whatever the cell holds.
    auto unknownType = Values(static_cast<ConditionType>(9), "on");
    EXPECT_TRUE(DatabaseConditionEvaluator::Evaluate(unknownType));
}

TEST_F(Conditions, AssetWithIncompletePathIsTrueWithAWarning) {
    DatabaseConditionValues values;
    values._path = {"Flags", "", "value"};
    // A missing cell reads false, so a Bool comparison with true would fail. The true answer below
    // therefore has to come from the path check.
    values._boolValue = true;
    EXPECT_TRUE(DatabaseConditionSO("daily_filter", values).Evaluate());
    EXPECT_TRUE(log.Contains("[DatabaseConditionSO] Path incomplete on daily_filter"));
}

class ConditionComponents : public Conditions {
protected:
    Engine::Runtime runtime;
    // One list for all callbacks of a test, so it shows their order as well as which of them ran.
    std::vector<std::string> calls;

    // Each call creates a scene under the same name; the tests here call it once each.
    Engine::GameObject& Object(const char* name) {
        auto& scene = runtime.Scenes().CreateScene("conditions");
        return scene.CreateObject(name);
    }
    // The label is captured by value, so the callback stays usable after the argument is gone.
    std::function<void()> Record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

TEST_F(ConditionComponents, ConditionRunsItsCallbacksOnEveryEnable) {
    auto& object = Object("gate");
    // Inactive while the component is added and filled in, so the first enable already sees the
    // finished condition.
    object.SetActive(false);
    auto& condition = object.AddComponent<DatabaseConditionMono>();
    condition._condition = Values(ConditionType::Bool, "on");
    condition._condition._boolValue = true;
    condition.OnConditionTrue.push_back(Record("true"));
    condition.OnConditionFalse.push_back(Record("false"));
    // The "=" prefix keeps this callback's entries apart from those of the two plain ones. The
    // expected list shows it running after the matching plain callback.
    condition.OnCondition.push_back([this](bool result) { calls.push_back(result ? "=true" : "=false"); });
    object.SetActive(true);
    // Switching off adds no entry: the four expected calls are two enables with two callbacks
    // each.
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"true", "=true", "true", "=true"}));
}

TEST_F(ConditionComponents, SwitchRunsAlwaysThenTheFirstMatchOnly) {
    auto& object = Object("switch");
    object.SetActive(false);
    auto& sw = object.AddComponent<DatabaseConditionSwitchMono>();
    sw._path = {"Flags", "word", "value"};
    sw._type = ConditionType::String;
    sw._onAlways.push_back(Record("always"));
    sw._onNoMatch.push_back(Record("none"));
    // The cases differ only in their text. "Grass" does not match the cell, both "Snow" cases do,
    // and the earlier one wins, so neither "second" nor "none" is recorded.
    sw._cases.push_back({false, 0, 0, "Grass", {Record("grass")}});
    sw._cases.push_back({false, 0, 0, "Snow", {Record("first")}});
    sw._cases.push_back({false, 0, 0, "Snow", {Record("second")}});
    object.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"always", "first"}));

    calls.clear();
    // An incomplete path stops the switch before any callback, even the one that otherwise runs
    // regardless of the match.
    sw._path = {"Flags", "", "value"};
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains("[DatabaseConditionSwitchMono] Path is incomplete on switch"));
}

TEST_F(ConditionComponents, MultiConditionStopsAtTheDecidingEntry) {
    auto& object = Object("multi");
    object.SetActive(false);
    auto& multi = object.AddComponent<MultiDatabaseConditionMono>();
    multi.OnConditionTrue.push_back(Record("true"));
    multi.OnConditionFalse.push_back(Record("false"));
    // With no entries there is no result, so neither the true nor the false callback runs and a
    // log line is left instead.
    object.SetActive(true);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains("[MultiDatabaseConditionMono] No conditions configured on multi"));

    auto entry = [](const char* item, bool reference) {
        MultiDatabaseConditionMono::ConditionEntry e;
        // Values returns the base type, so only the base part of the entry is assigned and the
        // rest of it keeps its defaults.
        static_cast<DatabaseConditionValues&>(e) = Values(ConditionType::Bool, item);
        e._boolValue = reference;
        return e;
    };
    // And with "on" compared to true and then to false fails at the second entry. Or with false,
    // true, false is settled by the second entry, and the failing third one cannot undo it.
    const struct {
        MultiDatabaseConditionMono::Connector connector;
        std::vector<MultiDatabaseConditionMono::ConditionEntry> entries;
        const char* expected;
    } cases[] = {
        {MultiDatabaseConditionMono::Connector::And, {entry("on", true), entry("missing", false)}, "true"},
        {MultiDatabaseConditionMono::Connector::And, {entry("on", true), entry("on", false)}, "false"},
        {MultiDatabaseConditionMono::Connector::Or, {entry("on", false), entry("on", true), entry("on", false)}, "true"},
        {MultiDatabaseConditionMono::Connector::Or, {entry("on", false)}, "false"},
    };
    for (const auto& c : cases) {
        calls.clear();
        multi._connector = c.connector;
        multi._conditions = c.entries;
        // The object is still active from the step before, and the conditions are evaluated on
        // enable, so it has to go off and on again.
        object.SetActive(false);
        object.SetActive(true);
        EXPECT_EQ(calls, std::vector<std::string>{c.expected});
    }

    calls.clear();
    log.Clear();
    // The first entry holds by itself, yet the broken second one withholds the whole result. The
    // index in the log line counts from zero.
    multi._conditions = {entry("on", true), entry("", true)};
    multi._conditions[1]._path = {"Flags", "", "value"};
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains("[MultiDatabaseConditionMono] Condition [1] path is incomplete on multi"));
}
