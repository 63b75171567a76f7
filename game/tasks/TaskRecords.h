#pragma once
// The two saved records of the tasks: "daily" (the day, round and progress of the daily tasks)
// and "weekly_tasks" (the week's progress, points and milestone claims). Both read bounded:
// every count and length is checked before anything is taken or allocated.
#include "game/tasks/TaskModel.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Frostmere::Runtime::Features::Quests {

// Progress records by key, in insertion order. Records are shared so a task object built on one
// stays valid until its owner drops it, even after the map let the record go.
class ProgressMap {
public:
    static constexpr std::int32_t MaxRecords = 4096;

    TaskProgress* Find(std::string_view id) const;
    // Stores under the record's id; replaces a record already there.
    void Put(std::shared_ptr<TaskProgress> progress);
    std::shared_ptr<TaskProgress> Take(std::string_view id);
    std::shared_ptr<TaskProgress> Share(const TaskProgress& progress) const;
    void Clear() { _records.clear(); }
    std::size_t Size() const { return _records.size(); }
    const std::vector<std::shared_ptr<TaskProgress>>& Records() const { return _records; }

    void Write(Engine::BinaryWriter& writer) const;
    // `duplicates` false: a second record with the same id makes the whole record unreadable.
    void Read(Engine::BinaryReader& reader, bool duplicatesReplace);

private:
    std::vector<std::shared_ptr<TaskProgress>> _records;
};

// Where a version-1 "daily" record keeps its day: the key-value store.
struct LegacyDailyKeys {
    static constexpr const char* DAY_INDEX_KEY = "daily_day";
    static constexpr const char* DAY_INDEX_DATE_KEY = "daily_date";
    static constexpr const char* REVIEW_DATE_KEY = "daily_review";
};

// A stored date text: the invariant round-trip form first, then the game's own long form, then
// the device culture's general form; none when none of them reads.
std::optional<DateTime> ParseStoredDate(std::string_view text);

class TasksSaveModel final : public IBinarySerializable {
public:
    static constexpr std::uint8_t Version = 2;

    ProgressMap& TasksProgress() { return _tasksProgress; }
    const ProgressMap& TasksProgress() const { return _tasksProgress; }
    std::int32_t CurrentDayIndex() const { return _currentDayIndex; }
    std::int32_t CurrentRoundIndex() const { return _currentRoundIndex; }
    DateTime CurrentDayIndexDate() const { return _currentDayIndexDate; }
    DateTime TasksReviewDate() const { return _tasksReviewDate; }
    bool IsRoundRewardCollected() const { return _isRoundRewardCollected == 1; }

    void SetCurrentDayIndex(std::int32_t value) { _currentDayIndex = value; }
    void SetCurrentRoundIndex(std::int32_t value) { _currentRoundIndex = value; }
    void SetCurrentDayIndexDate(DateTime value) { _currentDayIndexDate = value; }
    void SetTasksReviewDate(DateTime value) { _tasksReviewDate = value; }
    void SetRoundRewardCollected(bool value) { _isRoundRewardCollected = value ? 1 : 0; }

    void Serialize(Engine::BinaryWriter& writer) const override;
    // Throws Engine::BinaryReadError for anything that does not read as the record.
    void Deserialize(Engine::BinaryReader& reader) override;

private:
    ProgressMap _tasksProgress;
    std::uint8_t _isRoundRewardCollected = 0;
    std::int32_t _currentDayIndex = -1;
    std::int32_t _currentRoundIndex = -1;
    DateTime _currentDayIndexDate;
    DateTime _tasksReviewDate;
};

class WeeklyTasksState final : public IBinarySerializable {
public:
    static constexpr std::uint8_t Version = 2;
    static constexpr std::int32_t MaxClaims = 1024;

    ProgressMap& TasksProgress() { return _tasksProgress; }
    const ProgressMap& TasksProgress() const { return _tasksProgress; }
    std::vector<std::int32_t>& ClaimedMilestoneIndices() { return _claimedMilestoneIndices; }
    const std::vector<std::int32_t>& ClaimedMilestoneIndices() const { return _claimedMilestoneIndices; }

    std::int32_t WeeklyPoints = 0;
    std::int64_t WeekStartTicks = 0;
    std::int64_t WeekEndTicks = 0;
    std::int32_t WeekCycleNumber = 0;
    bool IsNew = false;

    void Serialize(Engine::BinaryWriter& writer) const override;
    void Deserialize(Engine::BinaryReader& reader) override;

private:
    ProgressMap _tasksProgress;
    std::vector<std::int32_t> _claimedMilestoneIndices;
};

} // namespace Frostmere::Runtime::Features::Quests
