/*
 * Holds the progress list shared by the daily and weekly records and turns both records into bytes
 * and back. Each record writes a version byte, then its ProgressMap, then its own fields, and
 * Deserialize must read them in exactly that order. Counts, flags and dates are checked as they
 * are read, and a bad one throws BinaryReadError, which TaskRecordStore catches. Fields are filled
 * as they arrive, so a throw can leave a record half read; load into a fresh object and drop it on
 * failure.
 */
#include "game/tasks/TaskRecords.h"

#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"
#include "game/shell/clocks/CultureDateTime.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <cstdlib>

namespace Frostmere::Runtime::Features::Quests {

// A linear search that returns a borrowed pointer, or null for an unknown id. The pointer does not
// keep the record alive; use Share for that.
TaskProgress* ProgressMap::Find(std::string_view id) const {
    for (const auto& record : _records)
        if (record->ID() == id) return record.get();
    return nullptr;
}

void ProgressMap::Put(std::shared_ptr<TaskProgress> progress) {
    for (auto& record : _records)
        if (record->ID() == progress->ID()) {
            // The new record takes the old one's position, so the saved order does not change.
            // Whoever shares the old record still holds it, but it is no longer saved.
            record = std::move(progress);
            return;
        }
    _records.push_back(std::move(progress));
}

std::shared_ptr<TaskProgress> ProgressMap::Take(std::string_view id) {
    auto it = std::find_if(_records.begin(), _records.end(), [&](const auto& r) { return r->ID() == id; });
    if (it == _records.end()) return nullptr;
    // The pointer is moved out first, because erase destroys the slot and invalidates the
    // iterator.
    auto record = std::move(*it);
    _records.erase(it);
    return record;
}

// Matches by address, not by id: a record that Put has since replaced gives null even though its
// id is still in the map.
std::shared_ptr<TaskProgress> ProgressMap::Share(const TaskProgress& progress) const {
    for (const auto& record : _records)
        if (record.get() == &progress) return record;
    return nullptr;
}

void ProgressMap::Write(Engine::BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<std::int32_t>(_records.size()));
    for (const auto& record : _records) record->Serialize(writer);
}

void ProgressMap::Read(Engine::BinaryReader& reader, bool duplicatesReplace) {
    const std::int32_t count = reader.ReadInt32();
    if (count < 0 || count > MaxRecords) throw Engine::BinaryReadError("a progress count outside 0 to the cap");
    // The smallest record (version 1, empty id) is 11 bytes: a count the file cannot hold is refused.
    if (static_cast<std::size_t>(count) * 11 > reader.Remaining()) throw Engine::BinaryReadError("a progress count past the end");
    // Records gather in a local list and reach _records only at the end, so a throw halfway leaves
    // the map as it was.
    std::vector<std::shared_ptr<TaskProgress>> records;
    records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_shared<TaskProgress>();
        record->Deserialize(reader);
        // When duplicates replace, the later record takes the earlier one's place: ids a, b, a
        // give the second a, then b.
        auto same = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r->ID() == record->ID(); });
        if (same == records.end()) records.push_back(std::move(record));
        else if (duplicatesReplace) *same = std::move(record);
        else throw Engine::BinaryReadError("two progress records with the id '" + record->ID() + "'");
    }
    _records = std::move(records);
}

namespace {

// Follows the POSIX order, where LC_ALL overrides LC_TIME and LC_TIME overrides LANG. The first
// one that is set and not empty decides, even when it is "C", which gives an empty culture.
// "de_DE.UTF-8" loses its encoding and becomes "de-DE".
std::string DeviceCulture() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string culture(value);
        culture = culture.substr(0, culture.find('.'));
        std::replace(culture.begin(), culture.end(), '_', '-');
        if (culture == "C" || culture == "POSIX") return {};
        return culture;
    }
    return {};
}

// A missing key and a text that does not parse both give the default DateTime, so old dates never
// make a record unreadable.
DateTime StoredDateOrMinimum(const char* key) {
    if (!LocalStorage::HasKey(key)) return {};
    const auto date = ParseStoredDate(LocalStorage::GetString(key));
    return date ? *date : DateTime{};
}

void ExpectDate(std::int64_t ticks) {
    if (!DateTime::IsValidTicks(ticks)) throw Engine::BinaryReadError("a date outside the calendar");
}

} // namespace

std::optional<DateTime> ParseStoredDate(std::string_view text) {
    // The kind becomes Unspecified whatever zone mark the text carried. The binary record keeps
    // only ticks, so a date read from there has no stored kind either.
    if (auto date = DateTime::ParseRoundTrip(text)) return date->WithKind(DateTimeKind::Unspecified);
    if (auto date = LocalStorage::ParseDateTime(text)) return date;
    if (auto date = ParseCultureDateTime(text, DeviceCulture())) return date;
    return std::nullopt;
}

// Any change to the fields or their order needs a new Version and a matching branch in
// Deserialize.
void TasksSaveModel::Serialize(Engine::BinaryWriter& writer) const {
    writer.WriteByte(Version);
    _tasksProgress.Write(writer);
    writer.WriteByte(_isRoundRewardCollected);
    writer.WriteInt32(_currentDayIndex);
    writer.WriteInt32(_currentRoundIndex);
    writer.WriteInt64(_currentDayIndexDate.Ticks());
    writer.WriteInt64(_tasksReviewDate.Ticks());
}

void TasksSaveModel::Deserialize(Engine::BinaryReader& reader) {
    const std::uint8_t version = reader.ReadByte();
    if (version == 2) {
        _tasksProgress.Read(reader, false);
        const std::uint8_t collected = reader.ReadByte();
        // The raw byte is kept and the getter tests for 1, so another value would be written back
        // unchanged; it is refused here.
        if (collected > 1) throw Engine::BinaryReadError("a round-reward flag that is not 0 or 1");
        _isRoundRewardCollected = collected;
        _currentDayIndex = reader.ReadInt32();
        _currentRoundIndex = reader.ReadInt32();
        const std::int64_t day = reader.ReadInt64();
        const std::int64_t review = reader.ReadInt64();
        // Ticks are checked before a DateTime is built from them.
        ExpectDate(day);
        ExpectDate(review);
        _currentDayIndexDate = DateTime(day);
        _tasksReviewDate = DateTime(review);
    } else if (version == 1) {
        // Version 1 holds only the progress list, so the day and dates come from the key-value
        // store. A missing day index becomes 0, not the -1 of a fresh record, and the round-reward
        // flag is left alone.
        _tasksProgress.Read(reader, false);
        _currentDayIndex = LocalStorage::GetInt(LegacyDailyKeys::DAY_INDEX_KEY, 0);
        _currentRoundIndex = 0;
        _currentDayIndexDate = StoredDateOrMinimum(LegacyDailyKeys::DAY_INDEX_DATE_KEY);
        _tasksReviewDate = StoredDateOrMinimum(LegacyDailyKeys::REVIEW_DATE_KEY);
    }
    // Any other version: a layout this build does not know; the fresh values stay.
}

void WeeklyTasksState::Serialize(Engine::BinaryWriter& writer) const {
    writer.WriteByte(Version);
    _tasksProgress.Write(writer);
    writer.WriteInt32(static_cast<std::int32_t>(_claimedMilestoneIndices.size()));
    for (auto index : _claimedMilestoneIndices) writer.WriteInt32(index);
    writer.WriteInt32(WeeklyPoints);
    writer.WriteInt64(WeekStartTicks);
    writer.WriteInt64(WeekEndTicks);
    writer.WriteInt32(WeekCycleNumber);
    writer.WriteBool(IsNew);
}

void WeeklyTasksState::Deserialize(Engine::BinaryReader& reader) {
    const std::uint8_t version = reader.ReadByte();
    // Unlike the daily record, a repeated id is accepted here and the later one wins.
    _tasksProgress.Read(reader, true);
    const std::int32_t claims = reader.ReadInt32();
    // The sign is tested before the cast, as a negative count would turn into a huge size. Each
    // claim takes 4 bytes, so 3 claims need at least 12 bytes still unread.
    if (claims < 0 || claims > MaxClaims || static_cast<std::size_t>(claims) * 4 > reader.Remaining())
        throw Engine::BinaryReadError("a milestone claim count outside 0 to the cap");
    _claimedMilestoneIndices.clear();
    for (std::int32_t i = 0; i < claims; ++i) _claimedMilestoneIndices.push_back(reader.ReadInt32());
    WeeklyPoints = reader.ReadInt32();
    WeekStartTicks = reader.ReadInt64();
    WeekEndTicks = reader.ReadInt64();
    ExpectDate(WeekStartTicks);
    ExpectDate(WeekEndTicks);
    WeekCycleNumber = reader.ReadInt32();
    // Records before version 2 end at the cycle number, so the flag gets a value without reading
    // past them.
    IsNew = false;
    if (version >= 2) {
        // Read as a byte and not as a bool, so that a value other than 0 or 1 can be told apart
        // and refused.
        const std::uint8_t isNew = reader.ReadByte();
        if (isNew > 1) throw Engine::BinaryReadError("an is-new byte that is not 0 or 1");
        IsNew = isNew == 1;
    }
}

} // namespace Frostmere::Runtime::Features::Quests
