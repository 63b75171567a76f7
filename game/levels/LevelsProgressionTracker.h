#pragma once
// The progression view the counters read, served by the levels manager.
#include "game/shell/counters/ILevelsProgressionTracker.h"
