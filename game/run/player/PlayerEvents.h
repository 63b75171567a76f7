#pragma once
// The rider's run events; the body-change event carries the shared physics-body interface, which
// PlayerPhysicsBody implements.
#include "game/shell/events/RiderEvents.h"
