#pragma once
// What the launch screen and the level-end screens use of the ticket multiplier (economy): the
// choice of how many tickets a launch costs, and whether its own end screen is in use.
#include "game/shell/storage/CallbackList.h"

namespace Frostmere::UI {

class ITicketMultiplierService {
public:
    virtual ~ITicketMultiplierService() = default;
    virtual int CurrentMultiplier() const = 0;
    virtual bool CanIncrease() const = 0;
    virtual bool CanDecrease() const = 0;
    virtual void Increase() = 0;
    virtual void Decrease() = 0;
    virtual bool IsAvailable() const = 0;
    virtual bool IsEndScreenEnabled() const = 0;
    // Selection, unlock or tickets balance changed.
    virtual CallbackList<>& Changed() = 0;
};

} // namespace Frostmere::UI
