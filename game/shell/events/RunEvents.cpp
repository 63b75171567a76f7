#include "game/shell/events/RunEvents.h"

#include <algorithm>

namespace Frostmere {

ScoreChangedEvent::ScoreChangedEvent(float rawScore, float clampedScore)
    : score01(clampedScore), score(std::max(rawScore, 0.0f)) {}

// A level without length (no finish yet, or bad data) must not divide by zero: its share is 0.
BestScoreChangedEvent::BestScoreChangedEvent(float rawScore, float levelLenght) : score(std::max(rawScore, 0.0f)) {
    score01 = levelLenght > 0.0f ? std::clamp(score / levelLenght, 0.0f, 1.0f) : 0.0f;
}

} // namespace Frostmere
