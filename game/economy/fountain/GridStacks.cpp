/*
 * Counts pieces per cell in a hash table with linear probing. Find returns either the cell's slot
 * or the empty one where it belongs, which serves both reading and adding.
 */
#include "game/economy/fountain/GridStacks.h"

#include <algorithm>

namespace Frostmere::Runtime::Features::ItemFountain {

GridStacks::GridStacks(int capacity) : _capacity(std::max(capacity, 1)) {
    // Sizes are powers of two so that the mask can wrap indexes; a capacity of 10 gives 32 slots.
    std::size_t size = 16;
    while (size < static_cast<std::size_t>(_capacity) * 2) size *= 2; // at most half full
    _slots.resize(size);
    _mask = size - 1;
}

std::size_t GridStacks::Find(GridCell cell) const {
    // The unsigned casts stop a negative y from spilling into x's half.
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cell.x)) << 32) |
                              static_cast<std::uint32_t>(cell.y);
    std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & _mask;
    while (_slots[i].count != 0 && !(_slots[i].cell == cell)) i = (i + 1) & _mask;
    return i;
}

std::int32_t GridStacks::Count(GridCell cell) const { return _slots[Find(cell)].count; }

void GridStacks::Increment(GridCell cell) {
    Slot& slot = _slots[Find(cell)];
    if (slot.count == 0) {
        // Refusing new cells keeps empty slots, without which Find might never end.
        if (_used >= _capacity) return;
        slot.cell = cell;
        ++_used;
    }
    ++slot.count;
}

void GridStacks::Clear() {
    if (_used == 0) return;
    std::fill(_slots.begin(), _slots.end(), Slot{});
    _used = 0;
}

} // namespace Frostmere::Runtime::Features::ItemFountain
