/*
 * Checks that analytics calls become JSON with a fixed key order, kept in memory and, when a
 * directory is given, also written to a log file. Parameters are built first, handed to a sink,
 * and read back either from disk through ReadLines or from Records through ToLine. Temporary
 * directories are declared before the sinks and so outlive them, and a second sink on the same
 * directory stands for the next program start.
 */
#include "engine/services/AnalyticsSink.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Engine::AnalyticsParams;
using Engine::AnalyticsSink;

// Parsing into ordered_json keeps the keys in file order, so dump() can be compared as text. A
// line that is not complete JSON makes parse throw, which fails the calling test.
std::vector<nlohmann::ordered_json> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<nlohmann::ordered_json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

TEST(AnalyticsParams, KeepInsertionOrderAndRefuseDuplicateAdds) {
    AnalyticsParams p;
    p.Add("zeta", 1).Add("alpha", std::string("a")).Add("mid", 0.1f).Add("flag", true).Add("big", std::int64_t{1} << 40);
    // The float 0.1f has to print as 0.1; widened plainly to double it would read
    // 0.10000000149011612. The last value, 2 to the power of 40, does not fit in 32 bits.
    EXPECT_EQ(p.ToJson(), R"({"zeta":1,"alpha":"a","mid":0.1,"flag":true,"big":1099511627776})");
    EXPECT_THROW(p.Add("alpha", 2), std::logic_error);
    // Set on an existing key replaces the value in place, so zeta stays first, while an unknown
    // key goes to the end.
    p.Set("zeta", 5);
    p.Set("new", std::string("n"));
    p.Remove("mid");
    EXPECT_EQ(p.ToJson(), R"({"zeta":5,"alpha":"a","flag":true,"big":1099511627776,"new":"n"})");
}

TEST(AnalyticsSink, WritesEveryCallAsOneLineAtOnce) {
    TestSupport::TempDir dir;
    AnalyticsSink sink(dir.Path());
    sink.LogEvent("shopEntered", AnalyticsParams{{"shopSource", std::string("button_click")}, {"balance", 120}});
    // Each line is on disk as soon as the call returns: nothing waits in a buffer.
    auto lines = ReadLines(sink.FilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["type"], "event");
    EXPECT_EQ(lines[0]["name"], "shopEntered");
    EXPECT_EQ(lines[0]["params"].dump(), R"({"shopSource":"button_click","balance":120})");
    EXPECT_TRUE(lines[0]["time"].is_string());

    sink.SetUserProperty("soft_currency", "120");
    sink.Attribution("finish_level_1_50", {});
    sink.MissionStarted(3, AnalyticsParams{{"missionName", std::string("3")}});
    lines = ReadLines(sink.FilePath());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["type"], "user_property");
    EXPECT_EQ(lines[1]["value"], "120");
    EXPECT_EQ(lines[2]["type"], "attribution");
    EXPECT_EQ(lines[3]["type"], "mission_started");
    EXPECT_EQ(lines[3]["id"], 3);
    ASSERT_EQ(sink.Records().size(), 4u);

    // A new sink (the next start) appends; it never truncates earlier lines.
    AnalyticsSink again(dir.Path());
    again.LogEvent("loading_started", {});
    EXPECT_EQ(ReadLines(sink.FilePath()).size(), 5u);
}

TEST(AnalyticsSink, MiniLevelEndReportsTheMapAsItIsThen) {
    AnalyticsSink sink;
    // The sink shares this map, so edits made after MiniLevelStarted reach the completed record,
    // while the started record keeps its skin entry. MiniLevelCompleted takes no arguments: its id
    // and map come from the preceding start.
    auto params = std::make_shared<AnalyticsParams>(AnalyticsParams{{"miniMissionID", 2}, {"skin", std::string("4")}});
    sink.MiniLevelStarted(2, params);
    params->Remove("skin");
    params->Add("rocket_booster_used", 1);
    sink.MiniLevelCompleted();
    ASSERT_EQ(sink.Records().size(), 2u);
    EXPECT_EQ(AnalyticsSink::ToLine(sink.Records()[0]),
              R"({"type":"minilevel_started","id":2,"params":{"miniMissionID":2,"skin":"4"}})");
    EXPECT_EQ(AnalyticsSink::ToLine(sink.Records()[1]),
              R"({"type":"minilevel_completed","id":2,"params":{"miniMissionID":2,"rocket_booster_used":1}})");
}

TEST(AnalyticsSink, KeepsTheInstallationIdAndTellsListeners) {
    TestSupport::TempDir dir;
    std::string first;
    {
        AnalyticsSink sink(std::nullopt, dir.Path() / "installation_id");
        std::string heard;
        // The listener has to run during registration, because heard is checked with no other call
        // in between.
        const int id = sink.AddInstallationIdListener([&](const std::string& v) { heard = v; });
        EXPECT_EQ(heard, sink.InstallationId());
        EXPECT_EQ(heard.size(), 32u);
        sink.RemoveInstallationIdListener(id);
        first = sink.InstallationId();
    }
    AnalyticsSink later(std::nullopt, dir.Path() / "installation_id");
    EXPECT_EQ(later.InstallationId(), first);

    // A damaged file gives a fresh id instead of garbage.
    std::ofstream(dir.Path() / "broken") << "not an id";
    AnalyticsSink fresh(std::nullopt, dir.Path() / "broken");
    EXPECT_EQ(fresh.InstallationId().size(), 32u);
    EXPECT_NE(fresh.InstallationId(), "not an id");
}

} // namespace
