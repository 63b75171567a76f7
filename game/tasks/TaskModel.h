#pragma once
// A task: an immutable definition, a saved progress record shared with its owner, and a reward.
// The kinds feed the progress; the owners (daily manager, weekly service) keep the records.
#include "engine/core/Connection.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/events/TaskEvents.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/storage/IBinarySerializable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Engine {
class RectTransform;
}

namespace Frostmere {
class Currency;
}

namespace Frostmere::Runtime::Features::Quests {

enum class TaskState : std::int32_t { Uncompleted = 0, Completed = 1, Collected = 2 };

// Date-times in the records' 64-bit form: kind in bits 62-63, ticks below. A local time is
// written as its UTC instant and read back in the zone of the reading device.
namespace DateTimeBinary {
std::int64_t ToBinary(DateTime value);
// Throws Engine::BinaryReadError for a kind of 3 or ticks outside the calendar.
DateTime FromBinary(std::int64_t bits);
} // namespace DateTimeBinary

class TaskProgress final : public IBinarySerializable {
public:
    static constexpr std::uint8_t Version = 2;
    static constexpr std::size_t MaxIdBytes = 256;
    static constexpr std::array<float, 3> _milestones{0.95f, 0.75f, 0.5f};

    TaskProgress() = default;
    TaskProgress(std::string id, float satisfyValue) : _id(std::move(id)), _satisfyValue(satisfyValue) {}
    TaskProgress(const TaskProgress&) = delete;
    TaskProgress& operator=(const TaskProgress&) = delete;

    const std::string& ID() const { return _id; }
    float Value() const { return _value; }
    float SatisfyValue() const { return _satisfyValue; }
    TaskState State() const { return _state; }
    DateTime LastProgressTime() const { return _lastProgressTime; }

    void SetValue(float value);
    void AddValue(float delta) { SetValue(_value + delta); }
    void Complete();
    void MarkCollected();
    void MarkActive() { _state = TaskState::Uncompleted; }
    void SetState(TaskState state) { _state = state; }
    void UpdateSatisfyValue(float target);
    void Rekey(std::string id) { _id = std::move(id); }

    void Serialize(Engine::BinaryWriter& writer) const override;
    // Throws Engine::BinaryReadError for a cut-short record, an id over the cap, a state byte
    // outside the three states, a target or value that is not finite or a bad date.
    void Deserialize(Engine::BinaryReader& reader) override;

    // The game clock's local time (trusted, with its debug offset), which stamps the last progress.
    static DateTime LocalNow();

    CallbackList<> OnUpdated;
    CallbackList<> OnCompleted;
    CallbackList<> OnCollected;
    CallbackList<float> OnMilestoneReached;

private:
    std::string _id;
    float _satisfyValue = 0;
    float _value = 0;
    TaskState _state = TaskState::Uncompleted;
    DateTime _lastProgressTime;
};

// What a claim grants.
class TaskRewardDefinition {
public:
    virtual ~TaskRewardDefinition() = default;
    virtual std::string GetIcon() const = 0;
    virtual std::int32_t GetAmount() const = 0;
    virtual std::string GetName() const = 0;
    // False when nothing could be given (a chest while another is on the stage): the claim waits.
    virtual bool GrantReward(const std::string& buttonID, const std::string& buttonName, const std::string& reason,
                             const Engine::RectTransform* emitRect) = 0;
    virtual std::string GetAmountText() const { return std::to_string(GetAmount()); }
    // A currency reward pays a currency (null while it has none); other kinds pay none.
    virtual bool PaysCurrency() const { return false; }
    virtual Currency* GetCurrency() const { return nullptr; }
};

// How a currency reward reaches the player's balance; the feature grants through the reward road.
class ITaskCurrencyGrant {
public:
    virtual ~ITaskCurrencyGrant() = default;
    virtual void Grant(Currency& currency, std::int32_t amount, const std::string& reason, const std::string& buttonID,
                       const std::string& buttonName, const std::string& location,
                       const Engine::RectTransform* emitRect = nullptr) = 0;
};

// The chest opening the chest rewards use (the chests' own service behind it).
class ITaskChestOpening {
public:
    virtual ~ITaskChestOpening() = default;
    // False when the chest could not be put on the stage.
    virtual bool Show(const std::string& chestConfig) = 0;
};

class TaskRewardDefinitionCurrency final : public TaskRewardDefinition {
public:
    TaskRewardDefinitionCurrency(Currency* currency, std::int32_t amount, std::string sourceTag, ITaskCurrencyGrant* grant)
        : _currency(currency), _amount(amount), _sourceTag(std::move(sourceTag)), _grant(grant) {}
    std::string GetIcon() const override;
    std::int32_t GetAmount() const override { return _amount; }
    std::string GetName() const override;
    // Nothing for a missing currency or an amount of 0 or less: nothing is owed.
    bool GrantReward(const std::string& buttonID, const std::string& buttonName, const std::string& reason,
                     const Engine::RectTransform* emitRect) override;
    std::string GetAmountText() const override { return _amount <= 0 ? std::string() : std::to_string(_amount); }
    bool PaysCurrency() const override { return true; }
    Currency* GetCurrency() const override { return _currency; }

private:
    Currency* _currency;
    std::int32_t _amount;
    std::string _sourceTag;
    ITaskCurrencyGrant* _grant;
};

class TaskRewardDefinitionChest final : public TaskRewardDefinition {
public:
    TaskRewardDefinitionChest(std::string chestConfig, ITaskChestOpening* chestOpeningService)
        : _chestConfig(std::move(chestConfig)), _chestOpeningService(chestOpeningService) {}
    std::string GetIcon() const override { return _chestConfig; }
    std::int32_t GetAmount() const override { return 1; }
    std::string GetName() const override { return _chestConfig; }
    bool GrantReward(const std::string&, const std::string&, const std::string&, const Engine::RectTransform*) override;
    std::string GetAmountText() const override { return {}; }

private:
    std::string _chestConfig;
    ITaskChestOpening* _chestOpeningService;
};

// A compiled eligibility test; none means always eligible.
using TaskPredicate = std::function<bool()>;

struct TaskDefinition {
    std::string id;
    std::string type;
    std::string description;
    std::string icon; // the icon asset's name (the kind id), empty for none
    std::int32_t satisfyValue = 0;
    std::shared_ptr<TaskRewardDefinition> rewardDefinition;
    TaskPredicate conditionPredicate;

    std::string DescriptionFormatted() const;
};

class Task {
public:
    Task(TaskDefinition taskDefinition, TaskProgress& taskProgress)
        : definition(std::move(taskDefinition)), progress(taskProgress) {}
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    bool IsCompleted() const { return progress.State() != TaskState::Uncompleted; }
    bool IsCollected() const { return progress.State() == TaskState::Collected; }

    virtual bool IsApplicable() const { return true; }
    virtual void Start() {}
    virtual void Dispose() {}
    // A login task counts the day's check-in; other kinds ignore it.
    virtual void CheckInLogin() {}

    const TaskDefinition definition;
    TaskProgress& progress;
};

TaskCompletedEvent MakeTaskCompletedEvent(const Task& task, const TaskSetAnalyticsData& set, bool taskUnlocked);
TaskResultsEvent MakeTaskResultsEvent(const Task& task, const TaskSetAnalyticsData& set);
TaskClaimedEvent MakeTaskClaimedEvent(const Task& task, const TaskSetAnalyticsData& set);

class ITaskFeeds;

// Kind id → constructor. One registry for the game scene, filled by the kinds' registration.
class TaskFactory {
public:
    using Creator = std::function<std::unique_ptr<Task>(const TaskDefinition&, TaskProgress&, ITaskFeeds&)>;

    explicit TaskFactory(ITaskFeeds& feeds) : _feeds(feeds) {}
    // Throws std::invalid_argument for an empty id, a missing creator or an id already there.
    void Register(const std::string& id, Creator creator);
    bool IsRegistered(const std::string& id) const { return _creators.contains(id); }
    bool Create(const TaskDefinition& definition, TaskProgress* progress, std::unique_ptr<Task>& task) const;

private:
    ITaskFeeds& _feeds;
    std::map<std::string, Creator> _creators;
};

} // namespace Frostmere::Runtime::Features::Quests
