// Any bytes as the "daily" and "weekly_tasks" records: each reads or throws BinaryReadError, and
// what reads is written and read back to the same bytes.
#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"
#include "engine/storage/KeyValueStore.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/tasks/TaskRecords.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace Frostmere::Runtime::Features::Quests;

namespace {

template <typename T>
void Check(const std::uint8_t* data, std::size_t size) {
    T record;
    try {
        Engine::BinaryReader reader({data, size});
        record.Deserialize(reader);
    } catch (const Engine::BinaryReadError&) {
        return;
    }
    Engine::BinaryWriter first;
    record.Serialize(first);
    T again;
    Engine::BinaryReader reader(first.Bytes());
    again.Deserialize(reader);
    Engine::BinaryWriter second;
    again.Serialize(second);
    if (first.Bytes() != second.Bytes() || !reader.AtEnd()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool opened = [] {
        // Version-1 daily records read their day from the key-value store.
        Frostmere::LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(":memory:"));
        return true;
    }();
    (void)opened;
    Check<TasksSaveModel>(data, size);
    Check<WeeklyTasksState>(data, size);
    return 0;
}
