#pragma once
// Counts of settled pieces per ground cell, for the fountain's simulator job: open addressing
// over storage sized once, so registering a piece never allocates.
#include <cstdint>
#include <vector>

namespace Frostmere::Runtime::Features::ItemFountain {

struct GridCell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const GridCell&) const = default;
};

class GridStacks {
public:
    // capacity: the most distinct cells ever registered (one a piece at most).
    explicit GridStacks(int capacity);

    std::int32_t Count(GridCell cell) const;
    // Adds one to the cell (a new cell starts at one). Beyond the capacity the cell is not counted.
    void Increment(GridCell cell);
    void Clear();
    int CellCount() const { return _used; }

private:
    struct Slot {
        GridCell cell;
        std::int32_t count = 0; // 0 marks an empty slot
    };
    std::size_t Find(GridCell cell) const;
    std::vector<Slot> _slots;
    std::size_t _mask = 0;
    int _capacity = 0;
    int _used = 0;
};

} // namespace Frostmere::Runtime::Features::ItemFountain
