// The panel's pages and cheats: safe reads of downloaded files, the remote data status, the level
// rows, the cheats' effects, the counters and the build information.
#include "engine/core/Connection.h"
#include "game/devtools/DatabaseControllerCheats.h"
#include "game/devtools/GameCheats.h"
#include "game/devtools/GitInfoCheats.h"
#include "game/devtools/HapticTestController.h"
#include "game/devtools/LevelCheats.h"
#include "game/devtools/PerformanceStats.h"
#include "game/devtools/RemoteFileReader.h"

#include "../shell/ShellTestSupport.h"
#include "DevToolsTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/config/DataSetConfig.h"
#include "game/levels/ILevelDownloadService.h"
#include "game/levels/LevelsConfig.h"
#include "game/run/GameManager.h"
#include "game/run/GameOverProcessor.h"
#include "game/shell/clocks/DebugClockOffsets.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/clocks/TimeProviderCheatOffset.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace Frostmere;
using namespace Frostmere::Runtime::Cheats;
using Frostmere::Runtime::CheatsAB::DatabaseControllerCheats;
using Frostmere::Runtime::CheatsAB::RemoteFileReader;
namespace fs = std::filesystem;

namespace {
// Binary mode keeps line ends and byte counts exactly as given, which the size and content checks
// depend on.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}
} // namespace

// Each refusal has its own reason, so the table checks why a path is turned down and not only that
// it is. The file beside the download folder exists, which means a refusal cannot be explained by
// a missing target.
TEST(RemoteFileReader, ReadsOnlyRegularFilesInsideTheDownloadFolder) {
    TestSupport::TempDir dir;
    const fs::path downloads = dir.Path() / "downloads";
    Write(downloads / "remote" / "Levels.csv", "id,name\n1,hill\n");
    Write(dir.Path() / "secret.txt", "not for the panel");
    // This link makes up/secret.txt lead outside without a parent segment in its text, so it can
    // only be caught by resolving the path.
    fs::create_directory_symlink(dir.Path(), downloads / "up");
    // One byte over the limit is the smallest file that must be refused as too large.
    Write(downloads / "big.json", std::string(RemoteFileReader::MaxBytes + 1, 'x'));
    using R = RemoteFileReader::Refusal;
    struct Case {
        std::string path;
        R refusal;
    };
    // The third case names the very file that the first one reads, so an absolute path is refused
    // for its form and not for its place. An empty path counts as missing.
    const Case cases[] = {
        {"remote/Levels.csv", R::None},
        {"./remote/Levels.csv", R::None},
        {(downloads / "remote" / "Levels.csv").string(), R::Absolute},
        {"/etc/passwd", R::Absolute},
        {"../secret.txt", R::ParentSegment},
        {"remote/../../secret.txt", R::ParentSegment},
        {"up/secret.txt", R::Outside},
        {"remote/missing.csv", R::Missing},
        {"remote", R::NotAFile},
        {"big.json", R::TooLarge},
        {"", R::Missing},
    };
    for (const auto& c : cases) {
        const auto result = RemoteFileReader::Read(downloads, c.path);
        EXPECT_EQ(result.refusal, c.refusal) << c.path;
        if (c.refusal == R::None) EXPECT_EQ(result.text, "id,name\n1,hill\n");
        else EXPECT_TRUE(result.text.empty()) << c.path;
    }
}

TEST(RemoteFileReader, ShowsOnlyPrintableTextCutToItsLimit) {
    // Tab and line feed survive, while the other two control characters each become a question
    // mark. The literal is split before the d because the compiler would otherwise take it as a
    // further digit of the hex escape.
    EXPECT_EQ(RemoteFileReader::Printable("a\tb\nc\x01\x7f"
                                          "d"),
              "a\tb\nc??d");
    // Well-formed sequences of two and three bytes pass through unchanged.
    EXPECT_EQ(RemoteFileReader::Printable("sn\xC3\xB6w \xE2\x9C\x93"), "sn\xC3\xB6w \xE2\x9C\x93");
    // The lead byte C3 has no continuation, so it alone is replaced and the bracket stays. ED A0
    // 80 would encode a surrogate, which UTF-8 forbids, and F8 cannot start a sequence: four more
    // bytes and four more marks.
    EXPECT_EQ(RemoteFileReader::Printable("\xC3(\xED\xA0\x80\xF8"), "?(????");
    EXPECT_EQ(RemoteFileReader::Printable("abcdef", 3), "abc\n… (truncated)");
    std::string error;
    // Only a JSON object can map names to paths, so an array is refused just like broken text.
    EXPECT_FALSE(RemoteFileReader::ParseFileConfig("[1]", error));
    EXPECT_FALSE(RemoteFileReader::ParseFileConfig("{", error));
    const auto paths = RemoteFileReader::ParseFileConfig(R"({"a.csv": "x/a.csv", "b": 3})", error);
    ASSERT_TRUE(paths);
    // The entry whose value is a number is skipped without failing the rest, which leaves one
    // path.
    EXPECT_EQ(paths->size(), 1u);
}

namespace {
// The page needs only the id, remote file name, feature and override mark, all of which come from
// the base class. The data methods can therefore do nothing.
struct FakeDataSet final : Runtime::Database::DataSetConfig {
    using DataSetConfig::DataSetConfig;
    void InitData(const Engine::IRemoteConfig*) override {}
    const Runtime::Database::Data* GetData() const override { return nullptr; }
    void OverrideFromRemoteFile(const std::string&) override {}
};
} // namespace

TEST(RemoteDataPage, TellsWhichRemoteFilesWereApplied) {
    TestSupport::TempDir dir;
    // Only the path under b exists. The first feature points to a/Economy.csv, so finding the
    // content proves that the second feature's path replaced it.
    Write(dir.Path() / "b" / "Economy.csv", "kept\x02text");
    // The rows keep this order. Theme has no remote file name and is left out, which makes Escape
    // the fourth row, at index 3.
    std::vector<std::shared_ptr<Runtime::Database::DataSetConfig>> sets{
        std::make_shared<FakeDataSet>("Economy", "Economy.csv", "economy"),
        std::make_shared<FakeDataSet>("Levels", "Levels.csv", "levels"),
        std::make_shared<FakeDataSet>("Hills", "Hills.csv", "levels"),
        std::make_shared<FakeDataSet>("Theme", "", "levels"),
        std::make_shared<FakeDataSet>("Escape", "Escape.csv", "levels"),
    };
    DatabaseControllerCheats::Sources sources;
    // The explicit reference in the return type matters: a lambda would otherwise return a copy of
    // the vector.
    sources.dataSets = [&]() -> const auto& { return sets; };
    sources.remoteValue = [](const std::string& name) -> std::string {
        if (name == "fileConfig_economy") return R"({"Economy.csv": "a/Economy.csv"})";
        // The later feature's path wins.
        if (name == "fileConfig_levels")
            return R"({"Economy.csv": "b/Economy.csv", "Levels.csv": "gone.csv", "Escape.csv": "../x"})";
        return "";
    };
    sources.downloadFolder = dir.Path();
    DatabaseControllerCheats page;
    page.CollectRemoteFileStatus(sources);
    const auto& log = page.RemoteFileLog();
    ASSERT_EQ(log.size(), 4u) << "a data set without a remote file gets no row";
    EXPECT_EQ(log[0].Status, "Applied");
    // The file holds a control byte between the two words, so this also shows that content is made
    // printable before it is stored.
    EXPECT_EQ(log[0].Content.value_or(""), "kept?text");
    EXPECT_EQ(log[1].Status, "File not found");
    EXPECT_FALSE(log[1].Content);
    // Hills belongs to a feature that did answer, but the answer has no entry for its file. That
    // differs from Levels, which is listed while its file is absent.
    EXPECT_EQ(log[2].Status, "Not in response");
    EXPECT_EQ(log[3].Status, "File not found") << "a path out of the folder is never read";
    sets[1]->MarkAsCheatOverride();
    // The status is a snapshot, so it has to be collected again after the mark. The override then
    // takes precedence over the missing file.
    page.CollectRemoteFileStatus(sources);
    EXPECT_EQ(page.RemoteFileLog()[1].Status, "Cheat override");
}

TEST(LevelsPage, NumberedSceneNamesSortByNumber) {
    // A numbered name is lower-case "level_" followed by at least one digit and nothing else.
    EXPECT_TRUE(LevelCheats::IsNumberedLevelName("level_12"));
    EXPECT_FALSE(LevelCheats::IsNumberedLevelName("level_3a"));
    EXPECT_FALSE(LevelCheats::IsNumberedLevelName("level_"));
    EXPECT_FALSE(LevelCheats::IsNumberedLevelName("Level_1"));
    // Plain text order would put level_12 before level_9, because 1 sorts before 9; the number has
    // to decide.
    EXPECT_TRUE(LevelCheats::CompareLevelNames("level_9", "level_12"));
    EXPECT_FALSE(LevelCheats::CompareLevelNames("level_12", "level_9"));
    // A name without a number gets the largest integer, which places it after numbered ones.
    EXPECT_EQ(LevelCheats::ExtractNumber("level_x"), INT_MAX);
}

namespace {
namespace Dl = Frostmere::Runtime::Features::Levels::Downloading;
// Answers size requests at once and notes their order, so the page's one-by-one walk can be
// checked without a network.
class FakeDownloads final : public Dl::ILevelDownloadService {
public:
    std::vector<std::string> asked;
    std::map<std::string, std::int64_t, std::less<>> sizes;
    int LookaheadCount() const override { return 0; }
    Dl::LevelDownloadState State() const override { return {}; }
    Engine::Task<std::int64_t> GetDownloadSizeAsync(std::string scene) override {
        // The name is noted before the failure below, so the request that fails appears in the
        // list too.
        asked.push_back(scene);
        // Inside a coroutine the exception goes to the task's promise and does not leave this call
        // directly.
        if (scene == "level_40") throw std::runtime_error("offline");
        sizes[scene] = 3 * 1048576;
        co_return sizes[scene];
    }
    bool TryGetCachedDownloadSize(std::string_view scene, std::int64_t& size) const override {
        const auto it = sizes.find(scene);
        if (it == sizes.end()) return false;
        // The size is written only on a hit; on a miss the caller's variable keeps its value.
        size = it->second;
        return true;
    }
    Engine::Task<> DownloadAsync(std::string) override { co_return; }
    void RequestPrefetch(const std::vector<std::string>&) override {}
    void RequestDownload(std::string) override {}
    void RequestRetry() override {}
};
} // namespace

TEST(LevelsPage, ListsTheLevelListThenCatalogOnlyScenesOnce) {
    Engine::Runtime runtime;
    auto& game = runtime.Scenes().CreateScene("Game").CreateObject("GameManager").AddComponent<GameManager>();
    DevToolsTest::FakeLevels levels;
    FakeDownloads downloads;
    using Frostmere::Runtime::Features::Levels::LevelsConfig;
    LevelInfo a, b;
    a.SceneName = "level_1";
    b.SceneName = "level_2";
    // The level list is static and outlives the test, hence the reset at the end.
    LevelsConfig::SetLevels({a, b});
    // Of these names level_2 is already in the level list, the second level_9 is a repeat, and
    // level_3a, level_ and menu are not numbered. That leaves 9, 12 and 40, in number order after
    // the two listed levels.
    LevelCheats page(game, levels, downloads, [] {
        return std::vector<std::string>{"level_12", "level_2", "level_9", "level_3a", "level_", "menu", "level_40", "level_9"};
    });
    std::vector<std::string> rows;
    for (const auto& row : page.Rows()) rows.push_back(row.displayName);
    EXPECT_EQ(rows, (std::vector<std::string>{"level_1", "level_2", "level_9 (not in CSV)", "level_12 (not in CSV)",
                                              "level_40 (not in CSV)"}));
    EXPECT_TRUE(page.Rows()[2].extra);
    // Sizes are asked one after the other in that order; a failure ends the walk.
    EXPECT_EQ(downloads.asked, (std::vector<std::string>{"level_9", "level_12", "level_40"}));
    // An empty queue must not lead to a division by zero in the header.
    levels.count = 0;
    EXPECT_EQ(page.HeaderText(), "Overall: 0   Index: 0   Loop: 0");
    levels.count = 5;
    // Twelve levels on a list of five gives index 12 % 5 = 2 and loop 12 / 5 = 2.
    levels.overall = 12;
    EXPECT_EQ(page.HeaderText(), "Overall: 12   Index: 2   Loop: 2");
    LevelsConfig::Reset();
}

TEST(ProgressCheats, EachCheatDoesWhatItSays) {
    // Storage and clock are replaced before anything reads them, and the reload that follows makes
    // the game time start from these replacements.
    ShellTest::TempStorage storage;
    ShellTest::FakeClock device(DateTime::FromParts(2024, 3, 10, 12, 0, 0, 0, DateTimeKind::Utc));
    GameTime::Reload();
    DevToolsTest::FakeLevels levels;
    CoreRunCounterLocalStorage runStorage;
    CoreRunCounter runs(runStorage, [] { return false; });
    TimeProviderCheatOffset offset;
    GameCheats cheats(levels, runs, offset);

    // Levels are numbered from 1 here and from 0 in the queue, so level 4 is index 3. The queue is
    // stepped there, but the level is loaded only once.
    EXPECT_TRUE(cheats.SetLevel(4));
    EXPECT_EQ(levels.overall, 3);
    EXPECT_EQ(levels.loads, 1);
    // Going from index 3 to 1 checks the backward steps.
    EXPECT_TRUE(cheats.SetLevel(2));
    EXPECT_EQ(levels.overall, 1);
    // Numbers below 1 or above the maximum are refused and leave the index where it was.
    EXPECT_FALSE(cheats.SetLevel(0));
    EXPECT_FALSE(cheats.SetLevel(GameCheats::MaxLevel + 1));
    EXPECT_EQ(levels.overall, 1);

    int counted = 0;
    const Engine::Connection countedConnection = runs.CoreRunCounted().Add([&](int) { ++counted; });
    // Ten runs must raise the event ten times and not once with a total, because listeners may act
    // on a particular run number.
    cheats.AddRuns(10);
    EXPECT_EQ(runs.TotalCoreRuns(), 10);
    EXPECT_EQ(counted, 10) << "listeners see the runs";
    EXPECT_EQ(runStorage.Load(), 10);

    // The argument is in hours, so 24 gives one day of ticks. The offset reaches both the game
    // time and the stored key, which lets it outlast this object.
    cheats.MoveClock(24);
    EXPECT_EQ(offset.Offset().ticks, TimeSpan::TicksPerDay);
    EXPECT_EQ(GameTime::UtcNow(), DateTime::FromParts(2024, 3, 11, 12, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(LocalStorage::GetLong(TimeProviderCheatOffset::OffsetTicksKey, 0), TimeSpan::TicksPerDay);
    cheats.ResetClock();
    EXPECT_EQ(GameTime::UtcNow(), DateTime::FromParts(2024, 3, 10, 12, 0, 0, 0, DateTimeKind::Utc));

    LocalStorage::SetBool(GameOverProcessor::FIRST_REVIEW_KEY, true);
    LocalStorage::SetBool("ice_tutor", true);
    cheats.ClearSeenPopups();
    EXPECT_FALSE(LocalStorage::HasKey(GameOverProcessor::FIRST_REVIEW_KEY));
    // The default passed here is true, so reading false shows that the flag was stored as false,
    // whereas the review key above was removed.
    EXPECT_FALSE(LocalStorage::GetBool("ice_tutor", true));

    int wipes = 0;
    Engine::Connection cleared = LocalStorage::AddOnCleared([&] { ++wipes; });
    LocalStorage::SetInt("_coins", 500);
    cheats.ResetProgress();
    EXPECT_FALSE(LocalStorage::HasKey("_coins"));
    // Wiping the storage must notify its listeners once, however many keys it held.
    EXPECT_EQ(wipes, 1);
    cleared.Release();
    GameTime::Reload();
}

TEST(DebugClockOffsets, ABuildWithoutTheToolsReadsThemAsZero) {
    DebugClockOffsets::ResetLog();
    EXPECT_TRUE(DebugClockOffsets::HonouredInThisBuild());
    EXPECT_EQ(DebugClockOffsets::Apply("GameTime_OffsetTicks", TimeSpan{5}, true).ticks, 5);
    // The last argument tells whether the build has the tools. Without them a stored offset reads
    // as zero, whether it is positive or negative.
    EXPECT_EQ(DebugClockOffsets::Apply("GameTime_OffsetTicks", TimeSpan{5}, false).ticks, 0);
    EXPECT_EQ(DebugClockOffsets::Apply("TimeProviderCheatOffset_Ticks", TimeSpan{-7}, false).ticks, 0);
}

TEST(PerformancePage, CountersFormatAndTheOverlaySmooths) {
    struct Counters final : PerformanceStats::IEngineCounters {
        double draws = 12;
        std::optional<double> Read(const std::string& counter) const override {
            if (counter == "Draw Calls Count") return draws;
            // The value is in nanoseconds: 2,500,000 of them are the 2.5 ms expected below.
            if (counter == "Physics.Processing") return 2500000.0;
            return std::nullopt;
        }
        bool FrameTiming(double&, double&, double&) const override { return false; }
        std::pair<int, int> ShaderMaterialCounts() const override { return {3, 4}; }
        double UnscaledSeconds() const override { return 0; }
    } counters;
    PerformanceStats::PerformanceStatsService service(counters);
    service.Start();
    // A known counter without a sample shows 0, while one the engine cannot supply shows n/a once
    // sampled.
    EXPECT_EQ(service.RenderingStats()[0].FormattedValue(), "0") << "no sample yet";
    service.Sample();
    counters.draws = 13;
    service.Sample();
    EXPECT_EQ(service.RenderingStats()[0].FormattedValue(), "13");
    EXPECT_EQ(service.RenderingStats()[1].FormattedValue(), "n/a");
    EXPECT_EQ(service.PhysicsStats()[0].FormattedValue(), "2.5 ms");
    double a, b, c;
    EXPECT_FALSE(service.TryGetFrameTiming(a, b, c));
    EXPECT_EQ(service.GetLiveShaderMaterialCounts(), std::make_pair(3, 4));
    service.Stop();
    // Stopping drops the rows, so the references returned earlier must not be kept across it.
    EXPECT_TRUE(service.CpuStats().empty());

    PerformanceStats::FpsCounterOverlay overlay;
    overlay.Update(0.02f);
    EXPECT_FLOAT_EQ(overlay.SmoothedFrameTimeMs(), 20.0f) << "no ramp from zero";
    overlay.Update(0.04f);
    // Each update moves the average a tenth of the way to the new frame: 20 + 0.1 * (40 - 20) =
    // 22. The first frame is taken whole, as the check above requires.
    EXPECT_NEAR(overlay.SmoothedFrameTimeMs(), 22.0f, 1e-3);
    // The colour is pure green at 50 frames per second and close to yellow at exactly 30, with red
    // full and green still above 0.9. Just below 30 the green drops to 0, so 30 belongs to the
    // middle band.
    EXPECT_EQ(PerformanceStats::FpsCounterOverlay::ColourFor(50).g, 1);
    EXPECT_EQ(PerformanceStats::FpsCounterOverlay::ColourFor(50).r, 0);
    EXPECT_EQ(PerformanceStats::FpsCounterOverlay::ColourFor(30).r, 1);
    EXPECT_GT(PerformanceStats::FpsCounterOverlay::ColourFor(30).g, 0.9f);
    EXPECT_EQ(PerformanceStats::FpsCounterOverlay::ColourFor(29.9f).g, 0);
}

TEST(BuildInfoPage, ReadsTheBuildIdAndFormatsHistory) {
    TestSupport::TempDir dir;
    Write(dir.Path() / "build_sha.txt", "abc123\n");
    // The file ends with a line break, which has to be trimmed from the id.
    EXPECT_EQ(MetaInfo::BuildSha(dir.Path()).value_or(""), "abc123");
    // Reading the text looks only in the folder it is given; the fallback to the generated content
    // belongs to BuildSha.
    EXPECT_FALSE(MetaInfo::ReadText(dir.Path() / "nowhere", MetaInfo::BuildShaFile));
    // Without the file in the content folder, the one the build wrote beside its generated content:
    // the full commit id of the tree it was built from.
    const auto built = MetaInfo::BuildSha(dir.Path() / "nowhere");
    ASSERT_TRUE(built) << "the build writes " << (MetaInfo::GeneratedContentFolder() / MetaInfo::BuildShaFile);
    // Forty lower-case hex digits make a full commit id. The word "unknown" is accepted as well,
    // so the test also passes in a tree where no id could be found.
    EXPECT_TRUE(*built == "unknown" || (built->size() == 40 && built->find_first_not_of("0123456789abcdef") == std::string::npos))
        << *built;
    // The last text of the local changes is only blanks and must add no line: the expected output
    // stops right after M a.cpp.
    CommitHistory history{"abc", "2024-03-10", std::vector<CommitEntry>{{"abc", "2024-03-10", "Snow"}},
                          LocalChanges{true, "M a.cpp", "  "}};
    EXPECT_EQ(GitInfoCheats::FormatForLog(history),
              "HEAD  abc   2024-03-10\nCommits \xE2\x80\x94 last 3 days:\n  abc  2024-03-10  Snow\nLocal changes:\nM a.cpp");
    // A missing commit list and an empty set of changes each print a placeholder, so no heading is
    // left with nothing under it.
    history.commits.reset();
    history.localChanges = LocalChanges{};
    EXPECT_EQ(GitInfoCheats::FormatForLog(history),
              "HEAD  abc   2024-03-10\nCommits \xE2\x80\x94 last 3 days:\n  (none)\nLocal changes:\n  (clean)");
}

TEST(HapticsAndIcons, SlidersClampAndIconPathsIgnoreAnAssetsPrefix) {
    HapticTestController haptics;
    // One value lies above the range and the other below it, so both ends of the clamp to 0 and 1
    // are covered.
    haptics.OnAmplitude(1.4f);
    haptics.OnFrequency(-0.2f);
    EXPECT_EQ(haptics.Amplitude(), 1);
    EXPECT_EQ(haptics.Frequency(), 0);
    ScreenshotHandler plain("/data");
    // This folder is the default one with "Assets/" in front. The prefix must be dropped, or the
    // path would hold a folder that does not exist under the data root.
    ScreenshotHandler prefixed("/data", "Assets/Art/Textures/Sprites/Skins Icons");
    EXPECT_EQ(plain.GetFilePath("hat"), fs::path("/data/Art/Textures/Sprites/Skins Icons/hat.png"));
    EXPECT_EQ(prefixed.GetFilePath("hat"), plain.GetFilePath("hat"));
}
