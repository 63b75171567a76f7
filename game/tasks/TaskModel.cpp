/*
 * Holds the rules of a task's progress record, its binary form, the granting of rewards, the
 * events that report a task and the registry that builds one. Progress enters through SetValue,
 * which moves the record from Uncompleted to Completed and calls the listeners; MarkCollected then
 * closes it. Serialize and Deserialize must agree field by field, with dates packed by
 * DateTimeBinary. The event makers only read the task, and TaskFactory ties a definition to a
 * record that the caller owns.
 */
#include "game/tasks/TaskModel.h"

#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/currencies/Currency.h"

#include <cmath>
#include <stdexcept>

namespace Frostmere::Runtime::Features::Quests {

namespace {
constexpr std::int64_t KindShift = 62;
constexpr std::int64_t TicksMask = (std::int64_t{1} << KindShift) - 1;
// Added to negative ticks so that they fit the 62 bits below the kind: -5 is stored as 2^62 - 5.
constexpr std::int64_t TicksCeiling = std::int64_t{1} << KindShift;

} // namespace

std::int64_t DateTimeBinary::ToBinary(DateTime value) {
    // Zero ticks mean "no date" and are written as 0 whatever the kind, so no time zone shift can
    // turn them into a real date.
    if (value.Ticks() == 0) return 0;
    switch (value.Kind()) {
    case DateTimeKind::Local: {
        std::int64_t utc = value.ToUniversalTime().Ticks();
        if (utc < 0) utc += TicksCeiling;
        return utc | (std::int64_t{2} << KindShift);
    }
    case DateTimeKind::Utc: return value.Ticks() | (std::int64_t{1} << KindShift);
    case DateTimeKind::Unspecified: break;
    }
    return value.Ticks();
}

DateTime DateTimeBinary::FromBinary(std::int64_t bits) {
    // Kind 2 sets the sign bit, so the shift is done unsigned; a signed one would give a negative
    // kind.
    const auto kind = static_cast<int>(static_cast<std::uint64_t>(bits) >> KindShift);
    std::int64_t ticks = bits & TicksMask;
    if (kind == 3) throw Engine::BinaryReadError("a date-time of an unknown kind");
    if (kind == 2) {
        // A number above the calendar's end is taken as one that ToBinary raised by 2^62; the
        // check below then judges the signed result.
        if (ticks > DateTime::MaxTicks) ticks -= TicksCeiling;
        if (!DateTime::IsValidTicks(ticks)) throw Engine::BinaryReadError("a local date-time outside the calendar");
        return DateTime(ticks, DateTimeKind::Utc).ToLocalTime();
    }
    if (!DateTime::IsValidTicks(ticks)) throw Engine::BinaryReadError("a date-time outside the calendar");
    return DateTime(ticks, kind == 1 ? DateTimeKind::Utc : DateTimeKind::Unspecified);
}

DateTime TaskProgress::LocalNow() { return GameTime::Now(); }

void TaskProgress::SetValue(float value) {
    // A completed or collected record is frozen, and an unchanged value calls no listener. A lower
    // value is accepted, but does not stamp the time.
    if (_state != TaskState::Uncompleted || value == _value) return;
    const float previous = _value;
    _value = value;
    // The value is not capped at the target. OnCompleted runs before the time is stamped and
    // before OnUpdated, so its listeners still see the previous progress time.
    if (value >= _satisfyValue) {
        _state = TaskState::Completed;
        OnCompleted();
    }
    if (_value > previous) {
        _lastProgressTime = LocalNow();
        if (value < _satisfyValue && _satisfyValue > 0) {
            // The ratios run from high to low and the loop stops at the first one crossed, so a
            // jump reports only the highest. With a target of 100, going from 40 to 80 reports
            // 0.75 and not 0.5.
            for (float ratio : _milestones) {
                if (previous / _satisfyValue < ratio && _value / _satisfyValue >= ratio) {
                    OnMilestoneReached(ratio);
                    break;
                }
            }
        }
    }
    OnUpdated();
}

// Leaves the value and time alone and does not look at the current state: a Collected record would
// go back to Completed, so the caller must check first.
void TaskProgress::Complete() {
    _state = TaskState::Completed;
    OnCompleted();
}

void TaskProgress::MarkCollected() {
    _state = TaskState::Collected;
    OnCollected();
}

// With 7 of 10 done, lowering the target to 5 completes the task at once. Raising the target never
// reopens a completed one.
void TaskProgress::UpdateSatisfyValue(float target) {
    _satisfyValue = target;
    if (_state == TaskState::Uncompleted && _value >= target) {
        _state = TaskState::Completed;
        OnCompleted();
    }
}

void TaskProgress::Serialize(Engine::BinaryWriter& writer) const {
    writer.WriteByte(Version);
    writer.WriteString(_id);
    writer.WriteFloat(_satisfyValue);
    writer.WriteFloat(_value);
    writer.WriteByte(static_cast<std::uint8_t>(_state));
    writer.WriteInt64(DateTimeBinary::ToBinary(_lastProgressTime));
}

// Everything is read and checked in locals before the members are assigned, so a throw leaves the
// record as it was. A version 1 record has no date and gets the default one. No listener is
// called.
void TaskProgress::Deserialize(Engine::BinaryReader& reader) {
    const std::uint8_t version = reader.ReadByte();
    if (version == 0) throw Engine::BinaryReadError("a task record of version 0");
    // The length is checked before the bytes are taken, so a huge count allocates nothing.
    const std::uint32_t length = reader.Read7BitEncoded();
    if (length > MaxIdBytes) throw Engine::BinaryReadError("a task id longer than the cap");
    const auto bytes = reader.ReadBytes(length);
    std::string id(bytes.begin(), bytes.end());
    const float target = reader.ReadFloat();
    const float value = reader.ReadFloat();
    // A NaN target would fail the completion test in SetValue for every value.
    if (!std::isfinite(target) || !std::isfinite(value)) throw Engine::BinaryReadError("a task value that is not finite");
    const std::uint8_t state = reader.ReadByte();
    if (state > static_cast<std::uint8_t>(TaskState::Collected)) throw Engine::BinaryReadError("an unknown task state");
    DateTime last;
    if (version > 1) last = DateTimeBinary::FromBinary(reader.ReadInt64());
    _id = std::move(id);
    _satisfyValue = target;
    _value = value;
    _state = static_cast<TaskState>(state);
    _lastProgressTime = last;
}

std::string TaskRewardDefinitionCurrency::GetIcon() const { return _currency ? _currency->ID() : std::string(); }

std::string TaskRewardDefinitionCurrency::GetName() const { return _currency ? _currency->Name() : std::string(); }

bool TaskRewardDefinitionCurrency::GrantReward(const std::string& buttonID, const std::string& buttonName,
                                               const std::string& reason, const Engine::RectTransform* emitRect) {
    // Returns true because false makes the claim wait, and here there is nothing to wait for.
    if (!_currency || _amount <= 0 || !_grant) return true; // nothing is owed
    // The reason comes before the button strings here, unlike in GrantReward. All are strings, so
    // the compiler would not notice a swap.
    _grant->Grant(*_currency, _amount, reason, buttonID, buttonName, _sourceTag, emitRect);
    return true;
}

bool TaskRewardDefinitionChest::GrantReward(const std::string&, const std::string&, const std::string&,
                                            const Engine::RectTransform*) {
    return _chestOpeningService && _chestOpeningService->Show(_chestConfig);
}

std::string TaskDefinition::DescriptionFormatted() const {
    const auto at = description.find("{0}");
    if (at == std::string::npos) return description;
    std::string text = description;
    const std::string value = std::to_string(satisfyValue);
    // The search resumes after the inserted number, so every placeholder is replaced: "Collect
    // {0}" with a target of 50 becomes "Collect 50".
    for (auto pos = at; pos != std::string::npos; pos = text.find("{0}", pos + value.size())) text.replace(pos, 3, value);
    return text;
}

namespace {
TaskDefinitionData DefinitionData(const Task& task) {
    return {task.definition.type, task.definition.description, task.definition.satisfyValue};
}
TaskRewardData RewardOf(const Task& task) {
    const auto& reward = task.definition.rewardDefinition;
    if (!reward) return {};
    return {reward->GetName(), static_cast<float>(reward->GetAmount())};
}
// Progress is reported without its fraction: 42.9 becomes 42.
TaskProgressData ProgressOf(const Task& task) {
    return {static_cast<std::int32_t>(std::trunc(task.progress.Value())), task.progress.LastProgressTime()};
}
} // namespace

TaskCompletedEvent MakeTaskCompletedEvent(const Task& task, const TaskSetAnalyticsData& set, bool taskUnlocked) {
    TaskCompletedEvent e;
    e.SetData = set;
    e.TaskDefinitionData = DefinitionData(task);
    e.Reward = RewardOf(task);
    e.TaskUnlocked = taskUnlocked;
    return e;
}

namespace {
// Results and claims report the same picture of a task.
template <typename Event>
Event TaskPictureEvent(const Task& task, const TaskSetAnalyticsData& set) {
    Event e;
    e.SetData = set;
    e.TaskDefinitionData = DefinitionData(task);
    e.TaskProgressData = ProgressOf(task);
    e.TaskRewardData = RewardOf(task);
    return e;
}
} // namespace

TaskResultsEvent MakeTaskResultsEvent(const Task& task, const TaskSetAnalyticsData& set) {
    return TaskPictureEvent<TaskResultsEvent>(task, set);
}

TaskClaimedEvent MakeTaskClaimedEvent(const Task& task, const TaskSetAnalyticsData& set) {
    return TaskPictureEvent<TaskClaimedEvent>(task, set);
}

void TaskFactory::Register(const std::string& id, Creator creator) {
    if (id.empty() || !creator) throw std::invalid_argument("[DailyTaskFactory.Register]: Invalid id or creator func");
    if (_creators.contains(id))
        throw std::invalid_argument("[DailyTaskFactory.Register]: id '" + id + "' is already registered. Registration skipped.");
    _creators.emplace(id, std::move(creator));
}

// The old task is destroyed first, so `task` is null whenever this returns false. The new task
// keeps a reference to the record, which must outlive it, and counts no events until Start is
// called.
bool TaskFactory::Create(const TaskDefinition& definition, TaskProgress* progress, std::unique_ptr<Task>& task) const {
    task.reset();
    if (!progress) return false;
    auto it = _creators.find(definition.type);
    if (it == _creators.end()) return false;
    task = it->second(definition, *progress, _feeds);
    return task != nullptr;
}

} // namespace Frostmere::Runtime::Features::Quests
