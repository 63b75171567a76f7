#pragma once
// The run's saved counters and the analytics view of a run record: the run id and number, the
// mini mission and the last loaded level.
#include "game/shell/types/RunInfo.h"

#include <string>

namespace Frostmere {

class IRunLevel;

class RunRecords {
public:
    // A GUID in its 36-character text form; a new one for every run.
    static const std::string& CurrentRunId();
    static int CurrentRunNumber();
    static void NewRun();

    static void SaveMiniLevel(int id);
    static int GetSavedMiniLevel();
    static void SavePrevLevel(int id);
    static int GetSavedPrevLevel();

    static bool IsEventRun(const IRunLevel& level);
    static int MissionID(const RunInfo& info, const IRunLevel& level);
    static std::string MissionType(const IRunLevel& level);
    static std::string MissionName(const RunInfo& info, const IRunLevel& level);
};

} // namespace Frostmere
