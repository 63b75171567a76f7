// The registry: lookups before and after the build, remote replacement files and their path
// checks, the ready time-out, JSON data sets and their overrides, and the control-group test.
#include "engine/core/Log.h"
#include "game/config/DataSetConfigCSV.h"
#include "game/config/DataSetConfigJson.h"
#include "game/config/DatabaseController.h"
#include "game/config/DatabaseUtils.h"
#include "game/config/JsonOverrideFloat.h"
#include "game/config/OverrideInfo.h"
#include "game/config/SelectableInfo.h"
#include "tests/game/config/FakeRemoteConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"

using namespace Frostmere::Runtime::Database;
using namespace Frostmere::Runtime::Utils::Database;

namespace {

// The initialisers double as the values a member takes when remote JSON leaves it out. Json()
// below changes two of them, so a test can tell the sources apart: Coins is 10 from this type and
// 20 from the designer record.
struct Tuning {
    static constexpr const char* TypeName = "Tuning";
    int Coins = 10;
    float Speed = 1.5f;
    bool IsEnabled = true;
    std::string Label = "shipped";
};
// With this form of the macro a key absent from the JSON takes the value of a default-constructed
// Tuning instead of throwing. A key that is present with an unfit type, such as text for Coins,
// still throws.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Tuning, Coins, Speed, IsEnabled, Label)

std::shared_ptr<DataSetConfigCSV> Csv(std::string id, std::string remoteFile = {}, std::string feature = {},
                                      std::string text = "id,value\ncoins,5\n") {
    // The default text gives one row, coins, with 5. A test that reads 5 therefore knows the
    // built-in table survived, as the replacement tables use other numbers such as 7, 8 or 666.
    return std::make_shared<DataSetConfigCSV>(std::move(id), std::move(remoteFile), std::move(feature), std::move(text),
                                              EDataSetSeparatorType::Csv, std::vector<std::string>{"value"});
}

std::shared_ptr<DataSetConfigJson<Tuning>> Json(std::string id, std::string remoteFile = {}, std::string feature = {}) {
    // Speed and IsEnabled keep the type's own 1.5 and true; only the two members set below show
    // whether the designer record was used.
    Tuning designer;
    designer.Coins = 20;
    designer.Label = "designer";
    return std::make_shared<DataSetConfigJson<Tuning>>(std::move(id), std::move(remoteFile), std::move(feature), designer);
}

} // namespace

// Members are destroyed in reverse order, so the registry goes first, while the fake configuration
// it was given by reference and the temporary folder still exist. Keep the registry last when
// adding members.
class Registry : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    ConfigTests::FakeRemoteConfig remote;
    Engine::LogCapture log;
    // Each test fills this and then moves it into the registry. Data set objects that a test wants
    // to inspect later must be kept in a separate shared pointer.
    DatabaseDataSets dataSets;
    std::unique_ptr<DatabaseController> registry;

    void SetUp() override {
        // The download folder is a child of the temporary folder, which leaves room beside it for
        // files that count as outside.
        remote.downloadFolder = dir.Path() / "downloads";
        std::filesystem::create_directories(remote.downloadFolder);
    }

    std::filesystem::path WriteDownload(const std::string& name, const std::string& text) {
        const auto path = remote.downloadFolder / name;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The registry must exist before the ready signal so that it can hear it, and the tick comes
    // last because the tests expect the data to be there after it. A failed assertion here leaves
    // only this helper, not the test that called it.
    void Build() {
        registry = std::make_unique<DatabaseController>(std::move(dataSets), remote);
        remote.BecomeReady();
        registry->Tick(0.0);
        ASSERT_TRUE(DatabaseController::IsInitialized());
    }
};

// The lookups are static and answer through the current registry, so they must cope with one that
// exists but has not built yet. Here the first tick finds the configuration unready and builds
// nothing.
TEST_F(Registry, LookupsBeforeTheBuildReadAsMissing) {
    dataSets.Add(Csv("Economy"));
    registry = std::make_unique<DatabaseController>(std::move(dataSets), remote);
    registry->Tick(0.0);
    EXPECT_FALSE(DatabaseController::IsInitialized());
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 0);
    // A string lookup can tell a missing cell from an empty one, which the integer lookup cannot:
    // it gives 0 for a missing cell and for a real zero.
    EXPECT_EQ(DatabaseController::GetString("Economy", "coins", "value"), std::nullopt);
    EXPECT_TRUE(DatabaseController::GetAllKeys("Economy").empty());
    EXPECT_EQ(DatabaseController::TryGetDataSet("Economy"), nullptr);

    int raised = 0;
    Engine::Connection initialized = DatabaseController::SubscribeInitialized([&] { ++raised; });
    remote.BecomeReady();
    registry->Tick(0.1);
    // The second tick after the ready signal checks that the build, and with it the notification,
    // happens once.
    registry->Tick(0.2);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 5);
}

// A lookup can miss at the data set, the row or the column. The last two cases ask for a table
// cell in a JSON data set and for three empty names; they must give the same zero values.
TEST_F(Registry, MissingDataSetsItemsAndPropertiesReadAsNothing) {
    dataSets.Add(Csv("Economy"));
    // The null entry must neither stop the build nor be counted: three entries are added and the
    // size checked at the end is 2.
    dataSets.Add(nullptr); // an empty slot
    dataSets.Add(Json("Tuning"));
    Build();
    struct Case {
        const char* dataSet;
        const char* item;
        const char* property;
    };
    for (const Case c : {Case{"Nope", "coins", "value"}, Case{"Economy", "gems", "value"}, Case{"Economy", "coins", "price"},
                         Case{"Tuning", "coins", "value"}, Case{"", "", ""}}) {
        SCOPED_TRACE(std::string(c.dataSet) + "/" + c.item + "/" + c.property);
        EXPECT_EQ(DatabaseController::GetInt(c.dataSet, c.item, c.property), 0);
        EXPECT_EQ(DatabaseController::GetFloat(c.dataSet, c.item, c.property), 0.0f);
        EXPECT_FALSE(DatabaseController::GetBool(c.dataSet, c.item, c.property));
        EXPECT_EQ(DatabaseController::GetString(c.dataSet, c.item, c.property), std::nullopt);
    }
    EXPECT_TRUE(DatabaseController::GetAllKeys("Tuning").empty());
    // Asking for a data set as a type it does not hold gives null, so callers have to test the
    // result even when the id exists.
    EXPECT_EQ(DatabaseController::TryGetData<DataCSV>("Tuning"), nullptr);
    EXPECT_EQ(DatabaseController::DataSets().size(), 2u);
}

TEST_F(Registry, RemoteFileAndFieldOverrideTakeEffect) {
    WriteDownload("economy.csv", "id,value\ncoins,7\ngems,1\n");
    // The first key is "fileConfig_" plus the feature, and its value maps a remote file name to a
    // path in the download folder. The second key joins id, row and column with underscores and
    // overrides a single cell.
    remote.values = {{"fileConfig_economy", R"({"Economy": "economy.csv"})"}, {"Economy_gems_value", "4"}};
    dataSets.Add(Csv("Economy", "Economy", "economy"));
    Build();
    // The file turns coins from 5 into 7. It also brings gems as 1, which the cell override then
    // raises to 4, so cell overrides are applied on top of the replacement file.
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 7);
    EXPECT_EQ(DatabaseController::GetInt("Economy", "gems", "value"), 4);
}

// Economy names no feature itself, yet it is replaced because the lists of all features are
// merged. Both lists name it: a.csv would give 1 and b.csv gives 2, and the feature of the data
// set added last wins.
TEST_F(Registry, LaterFeatureWinsAndAnyDataSetCanBeListed) {
    WriteDownload("a.csv", "id,value\ncoins,1\n");
    WriteDownload("b.csv", "id,value\ncoins,2\n");
    remote.values = {{"fileConfig_first", R"({"Economy": "a.csv"})"}, {"fileConfig_second", R"({"Economy": "b.csv"})"}};
    dataSets.Add(Csv("Other", "", "first"));
    dataSets.Add(Csv("Economy", "Economy", ""));
    dataSets.Add(Csv("More", "", "second"));
    Build();
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 2);
}

TEST_F(Registry, MalformedReplacementsKeepTheShippedData) {
    // This is a well-formed table, but it has a price column where the data set declares value.
    // Coins must therefore stay 5 and not become 7 or 0.
    WriteDownload("economy.csv", "id,price\ncoins,7\n");
    WriteDownload("tuning.json", R"({"Coins": "many"})");
    // Tuning's own feature holds text that is not JSON, so its path arrives through the economy
    // list instead. One unreadable list must not discard the others.
    remote.values = {{"fileConfig_economy", R"({"Economy": "economy.csv", "Tuning": "tuning.json"})"},
                     {"fileConfig_broken", "{not json"}};
    dataSets.Add(Csv("Economy", "Economy", "economy"));
    dataSets.Add(Json("Tuning", "Tuning", "broken"));
    Build();
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 5);
    // The result is the designer's 20, not the type's 10: a record that fails to parse is dropped
    // whole and leaves no half-filled copy behind.
    EXPECT_EQ(DatabaseController::GetData<DataJson<Tuning>>("Tuning")->ParsedData().Coins, 20);
    // The parser's own words say what is wrong.
    EXPECT_TRUE(log.Contains("Failed to parse remote value 'fileConfig_broken': [json.exception.parse_error"));
    // This message also proves that the file was reached and refused for its content, and not
    // merely left unlisted.
    EXPECT_TRUE(log.Contains("Failed to deserialize 'Tuning' as Tuning"));
}

TEST_F(Registry, PathsOutsideTheDownloadFolderAreRefused) {
    // A real file outside the folder, reached four ways.
    std::ofstream(dir.Path() / "outside.csv") << "id,value\ncoins,666\n";
    // The link's own path lies inside the folder, so a check on the text of the path would let it
    // through; the target has to be examined.
    std::filesystem::create_symlink(dir.Path() / "outside.csv", remote.downloadFolder / "link.csv");
    // Through this link, up/outside.csv reaches the parent folder without any ".." in its text.
    std::filesystem::create_directory_symlink(dir.Path(), remote.downloadFolder / "up");
    const std::string paths[] = {"../outside.csv", (dir.Path() / "outside.csv").string(), "link.csv", "up/outside.csv"};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        log.Clear();
        // The old registry has to go before Build() makes the next one. Plain assignment would
        // construct the new one while the old still lives, and a second registry stays inactive.
        registry.reset();
        remote.Reset();
        // Reset() also cleared the folder, so it is set again for each round.
        remote.downloadFolder = dir.Path() / "downloads";
        // Building the list through the JSON library escapes the path properly, which matters for
        // the absolute one if it holds backslashes or quotes.
        remote.values = {{"fileConfig_economy", nlohmann::json{{"Economy", path}}.dump()}};
        // The container was moved from in the previous round, so it gets a known empty state
        // before it is filled again.
        dataSets = {};
        dataSets.Add(Csv("Economy", "Economy", "economy"));
        Build();
        // The outside file holds 666, so 5 shows that none of it was read.
        EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 5);
        EXPECT_TRUE(log.Contains("is outside the download folder"));
    }
}

// A listed file that has not arrived is an ordinary state, unlike a path that leaves the folder:
// the data falls back in the same way, but nothing is logged as a warning or an error.
TEST_F(Registry, ListedFileThatDoesNotExistBuildsShippedDataQuietly) {
    remote.values = {{"fileConfig_economy", R"({"Economy": "missing.csv"})"}};
    dataSets.Add(Csv("Economy", "Economy", "economy"));
    Build();
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 5);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(Registry, BuildsOnShippedDataWhenTheConfigurationNeverAnswers) {
    // This override would give 9, but the fake answers with empty text until it is ready, so the
    // timed-out build must yield 5.
    remote.values = {{"Economy_coins_value", "9"}};
    dataSets.Add(Csv("Economy"));
    registry = std::make_unique<DatabaseController>(std::move(dataSets), remote, DatabaseSettings{3.0});
    // The wait is measured from the first tick and not from zero. With a limit of 3.0, the tick at
    // 102.9 is 2.9 seconds in and still waits, while 103.0 reaches the limit exactly and builds.
    registry->Tick(100.0);
    registry->Tick(102.9);
    EXPECT_FALSE(DatabaseController::IsInitialized());
    registry->Tick(103.0);
    EXPECT_TRUE(DatabaseController::IsInitialized());
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 5);
    EXPECT_TRUE(log.Contains("Remote configuration not ready after 3.0s"));
}

TEST_F(Registry, EmptyAndDuplicateIdsAreNotBuilt) {
    dataSets.Add(Csv(""));
    dataSets.Add(Csv("Economy"));
    // The first data set with an id wins: this later one would give 9, and the lookup must still
    // read 5.
    dataSets.Add(Csv("Economy", "", "", "id,value\ncoins,9\n"));
    Build();
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 5);
    EXPECT_TRUE(log.Contains("has no id and was ignored"));
    EXPECT_TRUE(log.Contains("Duplicate dataset id 'Economy'"));
}

// While one registry is active, a second neither takes over the static lookups nor disturbs them,
// even when it is ticked with a ready configuration and has no data of its own.
TEST_F(Registry, SecondRegistryStaysInactive) {
    dataSets.Add(Csv("Economy"));
    Build();
    DatabaseController second(DatabaseDataSets{}, remote);
    second.Tick(0.0);
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 5);
}

TEST_F(Registry, ReplaceDataSetOnlyBeforeTheBuild) {
    dataSets.Add(Csv("Economy"));
    registry = std::make_unique<DatabaseController>(std::move(dataSets), remote);
    // The swap matches by id and must come before the build; the new table's 8 is what the lookup
    // returns at the end.
    registry->ReplaceDataSet(Csv("Economy", "", "", "id,value\ncoins,8\n"));
    // An id that was not registered is reported in the log and does not stop the build that
    // follows.
    registry->ReplaceDataSet(Csv("Unknown"));
    remote.BecomeReady();
    registry->Tick(0.0);
    // This call would bring back the default 5. After the build it is refused with a log entry, so
    // readers keep the data they may already hold.
    registry->ReplaceDataSet(Csv("Economy"));
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 8);
    EXPECT_TRUE(log.Contains("No registered dataset with id 'Unknown'"));
    EXPECT_TRUE(log.Contains("Cannot replace 'Economy' after the database is initialized."));
}

TEST_F(Registry, JsonRemoteRecordTakesMissingMembersFromTheRecordType) {
    // Speed is written as an integer and read as a float, and the key the type does not know is
    // ignored. Coins, IsEnabled and Label are left out on purpose.
    WriteDownload("tuning.json", R"({"Speed": 4, "Unknown": true})");
    remote.values = {{"fileConfig_tuning", R"({"Tuning": "tuning.json"})"}};
    // The pointer is kept because the container is moved into the registry, and the test compares
    // the designer record with the live one afterwards.
    auto tuning = Json("Tuning", "Tuning", "tuning");
    dataSets.Add(tuning);
    Build();
    const Tuning& record = DatabaseController::GetData<DataJson<Tuning>>("Tuning")->ParsedData();
    EXPECT_EQ(record.Speed, 4.0f);
    EXPECT_EQ(record.Coins, 10);         // the record type's value, not the designer's 20
    EXPECT_EQ(record.Label, "shipped");
    // The remote record is stored beside the designer record and does not overwrite it: this still
    // reads 20 while the live record has 10.
    EXPECT_EQ(tuning->SerializedData().Coins, 20);
    EXPECT_EQ(tuning->Get().Speed, 4.0f);
    // Comparing addresses shows that the static getter hands out the registry's own record and not
    // a copy.
    EXPECT_EQ(DataSetConfigJson<Tuning>::Get("Tuning"), &record);
    EXPECT_EQ(DataSetConfigJson<Tuning>::Get("Other"), nullptr);
}

// The two getters differ before the build. The instance one falls back to its designer record,
// while the static one has to find the id in the registry and gives null.
TEST_F(Registry, JsonInstanceGetGivesTheDesignerRecordBeforeTheBuild) {
    auto tuning = Json("Tuning");
    dataSets.Add(tuning);
    registry = std::make_unique<DatabaseController>(std::move(dataSets), remote);
    EXPECT_EQ(tuning->Get().Coins, 20);
    EXPECT_EQ(DataSetConfigJson<Tuning>::Get("Tuning"), nullptr);
}

TEST_F(Registry, OverrideValuesReadCellsAndNeverFallBackWhenEnabled) {
    dataSets.Add(Csv("Economy", "", "", "id,value\ncoins,5\nkey,big\n"));
    dataSets.Add(Json("Tuning"));
    Build();
    EXPECT_EQ(OverrideInfoInt(true, 3, {"Economy", "coins", "value"}).Get(), 5);
    // An enabled override of a missing row gives 0, not the fallback 3, so a mistyped row name
    // shows up as zero.
    EXPECT_EQ(OverrideInfoInt(true, 3, {"Economy", "gems", "value"}).Get(), 0);
    // An empty row name means that no cell was chosen at all, and then the fallback does apply.
    EXPECT_EQ(OverrideInfoInt(true, 3, {"Economy", "", "value"}).Get(), 3);
    EXPECT_EQ(OverrideInfoInt(false, 3, {"Economy", "coins", "value"}).Get(), 3);
    EXPECT_EQ(OverrideInfoString(true, "x", {"Economy", "gems", "value"}).Get(), std::nullopt);

    // The start value of -1 makes each write visible. Success stores 20, and the final check for 0
    // shows that a failed read clears the output instead of leaving the earlier number.
    float value = -1;
    EXPECT_TRUE(JsonOverrideFloat(true, "Tuning", "Coins").TryGet(value));
    EXPECT_EQ(value, 20.0f);
    EXPECT_FALSE(JsonOverrideFloat(true, "Tuning", "IsEnabled").TryGet(value));
    EXPECT_FALSE(JsonOverrideFloat(true, "Tuning", "Label").TryGet(value));
    // Economy is a table, so it has no JSON record whose member could be read.
    EXPECT_FALSE(JsonOverrideFloat(true, "Economy", "coins").TryGet(value));
    EXPECT_EQ(value, 0.0f);

    using Frostmere::Editor::Utils::Database::SelectableInfoInt;
    // The cell's text picks the option: the row named key holds "big", which maps to 20. When a
    // name is listed twice the first entry wins, so 30 is not reached.
    SelectableInfoInt chosen({"Economy", "key", "value"}, 1, {{"small", 10}, {"big", 20}, {"big", 30}});
    EXPECT_EQ(chosen.Get(), 20);
    // The cell holds "5", which matches no option name, so the default of 1 is used.
    SelectableInfoInt unmapped({"Economy", "coins", "value"}, 1, {{"big", 20}});
    EXPECT_EQ(unmapped.Get(), 1);
}

TEST_F(Registry, SelectableInfoAskedBeforeTheBuildKeepsItsDefault) {
    dataSets.Add(Csv("Economy", "", "", "id,value\nkey,big\n"));
    registry = std::make_unique<DatabaseController>(std::move(dataSets), remote);
    Frostmere::Editor::Utils::Database::SelectableInfoInt chosen({"Economy", "key", "value"}, 1, {{"big", 20}});
    // This first read settles the answer. The cell would map to 20 after the build, but the same
    // object still gives 1, so such a value has to be asked for once the data is ready.
    EXPECT_EQ(chosen.Get(), 1);
    remote.BecomeReady();
    registry->Tick(0.0);
    EXPECT_EQ(chosen.Get(), 1);
}

TEST_F(Registry, ControlGroupDecisions) {
    // No gld.csv is ever written. The decision rests on what the feature lists, not on whether the
    // file has arrived.
    remote.values = {{"fileConfig_gld", R"({"GLD": "gld.csv"})"}};
    dataSets.Add(Csv("GLD", "GLD", "gld"));
    dataSets.Add(Csv("Shipped", "Shipped", "shipped_feature"));
    dataSets.Add(Csv("NoFeature", "NoFeature", ""));
    // The suffix alone marks a developer override, although the feature here lists nothing and
    // would otherwise make this a control group.
    dataSets.Add(Csv("Cheat", "GLD Override", "shipped_feature"));
    // The lower-case suffix is no override. The result is still false because the gld feature
    // lists a file, even though the list names GLD and not this data set's own file name.
    dataSets.Add(Csv("LowerCase", "GLD override", "gld"));
    registry = std::make_unique<DatabaseController>(std::move(dataSets), remote);
    EXPECT_TRUE(DatabaseUtils::IsControlGroup("GLD")); // before the build
    remote.BecomeReady();
    registry->Tick(0.0);
    const struct {
        const char* id;
        bool control;
    } cases[] = {
        {"GLD", false},      // its feature lists files for this player
        {"Shipped", true},   // its feature lists nothing
        {"NoFeature", true}, // no remote feature at all
        {"Cheat", false}, // a developer override is never the control group
        {"LowerCase", false}, {"Unknown", true}, {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(DatabaseUtils::IsControlGroup(c.id), c.control);
    }
}

// The suffix is a space followed by "Override", matched by case. A name that is nothing but the
// suffix counts as well.
TEST(DataSetConfig, CheatOverrideNeedsTheExactSuffix) {
    const struct {
        const char* name;
        bool cheat;
    } cases[] = {
        {"Levels Override", true}, {"Levels override", false}, {"LevelsOverride", false}, {"", false}, {" Override", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Csv("x", c.name)->IsCheatOverride(), c.cheat);
    }
    auto dataSet = Csv("x", "Levels");
    dataSet->MarkAsCheatOverride();
    // Marking twice must add the suffix once, or the name would end in "Override Override".
    dataSet->MarkAsCheatOverride();
    EXPECT_EQ(dataSet->RemoteFileName(), "Levels Override");
}

TEST_F(Registry, ADownloadFolderThatIsALinkElsewhereIsNotReadFrom) {
    // The link leads to a folder holding a file that would pass every other check.
    const auto elsewhere = dir.Path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere / "economy.csv") << "id,value\ncoins,666\n";
    // This replaces the real folder made in SetUp with a name that does not exist yet, which the
    // link then takes.
    remote.downloadFolder = dir.Path() / "linked-downloads";
    std::filesystem::create_directory_symlink(elsewhere, remote.downloadFolder);
    remote.values = {{"fileConfig_economy", R"({"Economy": "economy.csv"})"}};
    dataSets.Add(Csv("Economy", "Economy", "economy"));
    Build();
    // Resolving the folder and the file alike would put the file neatly inside. The test pins that
    // a linked download folder is refused instead, so 5 is read and not 666.
    EXPECT_EQ(DatabaseController::GetInt("Economy", "coins", "value"), 5);
    EXPECT_TRUE(log.Contains("is outside the download folder"));
}
