#pragma once
// One saved task record ("daily", "weekly_tasks") with its claim journal. A claim writes the
// currency it grants and the record as it stands after the claim in one committed step of the
// key-value store; the record file follows, and the journal goes once the file holds the claim.
// A journal still there at load is newer than the file, so a kill or a refused write between
// the two never pays a claim twice nor loses one.
#include "game/shell/storage/IBinarySerializable.h"

#include "engine/storage/BinaryReader.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::Quests {

class TaskRecordStore {
public:
    explicit TaskRecordStore(std::string key) : _key(std::move(key)), _journalKey("tasks_journal_" + _key) {}

    const std::string& Key() const { return _key; }
    bool Exists() const;

    // The record as last committed; none when there is none or it does not read (the reason is
    // logged and the bad file kept beside it as "<key>.bad").
    template <typename T>
    std::optional<T> Load(const char* logTag) const {
        std::optional<T> result;
        if (!LoadInto(logTag, [&](Engine::BinaryReader& reader) {
                T record;
                record.Deserialize(reader);
                result = std::move(record);
            }))
            return std::nullopt;
        return result;
    }

    // False (reported once) while the disk refuses the write; a journal entry then stays.
    bool Save(const IBinarySerializable& record) const;
    // Inside the claim's LocalStorage::Transaction: the record as it is after the claim.
    void Journal(const IBinarySerializable& recordAfter) const;
    bool HasJournal() const;

private:
    bool LoadInto(const char* logTag, const std::function<void(Engine::BinaryReader&)>& read) const;
    std::string _key;
    std::string _journalKey;
};

} // namespace Frostmere::Runtime::Features::Quests
