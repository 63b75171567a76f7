#pragma once
// What the store's festival block reads of the festival: whether it is on offer and how long it
// has left.

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

class IFestivalShopBlock {
public:
    virtual ~IFestivalShopBlock() = default;
    // The pass runs, its window is open and its premium lane can still be bought.
    virtual bool IsAvailable() const = 0;
    virtual double SecondsRemaining() const = 0;
};

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
