/*
 * Holds the run id in memory and the counters in LocalStorage, so a new process starts with a new
 * id but reads the stored run number. The mission functions derive their values from the level and
 * the run record.
 */
#include "game/run/RunRecords.h"

#include "game/run/RunInterfaces.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

#include <random>

namespace Frostmere {

namespace {
std::string NewGuid() {
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char b[16];
    for (auto& x : b) x = static_cast<unsigned char>(byte(generator));
    // Sets the version nibble to 4 and, on the next line, the variant bits to binary 10, as random
    // GUIDs require: 0xff becomes 0x4f here and 0xbf there.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += fmt::format("{:02x}", b[i]);
    }
    return text;
}
std::string& RunId() {
    static std::string id = NewGuid();
    return id;
}
} // namespace

const std::string& RunRecords::CurrentRunId() { return RunId(); }
int RunRecords::CurrentRunNumber() { return LocalStorage::GetInt("run_number", 0); }

void RunRecords::NewRun() {
    // Overwrites the string that CurrentRunId returns by reference, so callers must copy an id
    // they want to keep.
    RunId() = NewGuid();
    LocalStorage::SetInt("run_number", CurrentRunNumber() + 1);
}

void RunRecords::SaveMiniLevel(int id) { LocalStorage::SetInt("minimission_index", id); }
int RunRecords::GetSavedMiniLevel() { return LocalStorage::GetInt("minimission_index", 1); }
void RunRecords::SavePrevLevel(int id) { LocalStorage::SetInt("prev_level", id); }
int RunRecords::GetSavedPrevLevel() { return LocalStorage::GetInt("prev_level", 1); }

bool RunRecords::IsEventRun(const IRunLevel& level) { return level.IsEventActive(); }

int RunRecords::MissionID(const RunInfo& info, const IRunLevel& level) {
    // Outside an event the index counts from zero and the mission from one: index 0 gives mission
    // 1.
    return level.IsEventActive() ? level.EventActiveRunNumber() : info.OverallLevelIndex + 1;
}

std::string RunRecords::MissionType(const IRunLevel& level) { return level.IsEventActive() ? "bonus_farmfest" : "regular"; }

std::string RunRecords::MissionName(const RunInfo& info, const IRunLevel& level) {
    return level.IsEventActive() ? fmt::format("farm_{0}", level.EventActiveRunNumber()) : std::to_string(info.LevelInfo.ID);
}

} // namespace Frostmere
