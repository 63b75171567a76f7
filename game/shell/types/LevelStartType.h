#pragma once
#include <cstdint>

namespace Frostmere {

// How the current run began. The names reported to analytics are "new", "retry" and "restart".
enum class LevelStartType : std::int32_t {
    New = 0,     // the first run after a level load
    Retry = 1,   // any other restart, as after an end screen
    Restart = 2, // a restart from inside a run
};

inline const char* ToString(LevelStartType type) {
    switch (type) {
    case LevelStartType::New: return "new";
    case LevelStartType::Retry: return "retry";
    case LevelStartType::Restart: return "restart";
    }
    return "new";
}

} // namespace Frostmere
