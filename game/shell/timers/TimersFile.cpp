/*
 * Turns timer records into one checksummed block of bytes and back. Encode writes header, records
 * and checksum; Decode tests length, checksum and header before it reads a record, and hands the
 * list over only when the body is used up exactly. Both sides must handle the fields in the same
 * order, so a layout change touches both, and Version with them.
 */
#include "game/shell/timers/TimersFile.h"

#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"
#include "engine/storage/Crc32.h"

#include <cmath>

namespace Frostmere {
namespace {

constexpr std::uint8_t Magic[4] = {'B', 'H', 'T', 'M'};
// key length byte, two date-times, duration and two flags.
constexpr std::size_t SmallestEntry = 1 + 9 + 4 + 9 + 1 + 1;

void WriteDate(Engine::BinaryWriter& w, DateTime value) {
    w.WriteInt64(value.Ticks());
    w.WriteByte(static_cast<std::uint8_t>(value.Kind()));
}

// Range-checks both values before building the date-time; the exception ends in Decode's catch and
// becomes nullopt.
DateTime ReadDate(Engine::BinaryReader& r) {
    const std::int64_t ticks = r.ReadInt64();
    const std::uint8_t kind = r.ReadByte();
    if (!DateTime::IsValidTicks(ticks) || kind > 2) throw Engine::BinaryReadError("date-time out of range");
    return DateTime(ticks, static_cast<DateTimeKind>(kind));
}

bool ReadFlag(Engine::BinaryReader& r) {
    const std::uint8_t b = r.ReadByte();
    if (b > 1) throw Engine::BinaryReadError("flag is neither 0 nor 1");
    return b == 1;
}

} // namespace

std::vector<std::uint8_t> TimersFile::Encode(std::span<const TimerRecord> timers) {
    Engine::BinaryWriter w;
    w.WriteBytes(Magic, sizeof Magic);
    w.WriteByte(Version);
    w.WriteUInt32(static_cast<std::uint32_t>(timers.size()));
    for (const auto& t : timers) {
        w.WriteString(t.key);
        WriteDate(w, t.startDateTime);
        w.WriteFloat(t.duration);
        WriteDate(w, t.targetDateTime);
        w.WriteBool(t.isCompleted);
        w.WriteBool(t.isPaused);
    }
    // The checksum is taken before its own four bytes are appended, so it covers exactly what
    // Decode calls body.
    w.WriteUInt32(Engine::Crc32(w.Bytes()));
    return w.TakeBytes();
}

std::optional<std::vector<TimerRecord>> TimersFile::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<std::vector<TimerRecord>> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The minimum is 4 + 1 + 4 + 4 = 13 bytes, the size of a file with no timers. The slicing
    // below relies on it.
    if (bytes.size() < sizeof Magic + 1 + 4 + 4) return fail("file is too short");
    const auto body = bytes.first(bytes.size() - 4);
    Engine::BinaryReader tail(bytes.last(4));
    if (Engine::Crc32(body) != tail.ReadUInt32()) return fail("checksum does not match");
    if (!std::equal(Magic, Magic + 4, body.begin())) return fail("not a timers file");
    try {
        Engine::BinaryReader r(body.subspan(4));
        if (r.ReadByte() != Version) return fail("unknown timers file version");
        const std::uint32_t count = r.ReadUInt32();
        // Bounds the count before reserve uses it. An entry with an empty key takes 25 bytes, so
        // with 60 bytes left a count of 2 passes and 3 fails.
        if (count > r.Remaining() / SmallestEntry) return fail("timer count exceeds the file");
        std::vector<TimerRecord> timers;
        timers.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            TimerRecord t;
            t.key = r.ReadString();
            t.startDateTime = ReadDate(r);
            t.duration = r.ReadFloat();
            // Rejects infinities as well as NaN.
            if (!std::isfinite(t.duration)) return fail("duration is not a number");
            t.targetDateTime = ReadDate(r);
            t.isCompleted = ReadFlag(r);
            t.isPaused = ReadFlag(r);
            timers.push_back(std::move(t));
        }
        if (!r.AtEnd()) return fail("trailing bytes after the timers");
        return timers;
    } catch (const Engine::BinaryReadError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

} // namespace Frostmere
