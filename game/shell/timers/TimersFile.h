#pragma once
// The timers file: "BHTM", a format version byte, the timer count, the timers' stored fields and
// a CRC-32 of everything before it. Any damage makes the whole file unreadable, never half-read.
#include "game/shell/timers/Timer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Frostmere {

class TimersFile {
public:
    static constexpr std::uint8_t Version = 1;

    static std::vector<std::uint8_t> Encode(std::span<const TimerRecord> timers);
    // nullopt (and the reason in error, when given) for anything that is not a whole, intact file.
    static std::optional<std::vector<TimerRecord>> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
};

} // namespace Frostmere
