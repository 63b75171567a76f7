#pragma once
// Whether the player has somewhere to spend diamonds now. Diamonds are only ever spent on the
// winter calendar's missed doors, so the daily tasks leave their "spend diamonds" goals out while
// there is nothing to buy with them.
namespace Frostmere {

class IDiamondSpending {
public:
    virtual ~IDiamondSpending() = default;
    virtual bool CanSpendDiamonds() const = 0;
};

// Without the winter calendar there is nothing to spend diamonds on.
class NoDiamondSpending final : public IDiamondSpending {
public:
    bool CanSpendDiamonds() const override { return false; }
};

} // namespace Frostmere
