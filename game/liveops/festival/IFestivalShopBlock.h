#pragma once
// What the store's festival block reads of the festival: whether it is on offer, how long it has
// left and how to open it.
#include <string>

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

class IFestivalShopBlock {
public:
    virtual ~IFestivalShopBlock() = default;
    // The pass runs, its window is open and its premium lane can still be bought.
    virtual bool IsAvailable() const = 0;
    virtual double SecondsRemaining() const = 0;
    // Opens the festival popup with the block's reason ("shop_panel").
    virtual void Open(const std::string& reason) = 0;
};

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
