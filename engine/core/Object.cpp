/*
 * Hands out table slots to objects and resolves (slot, generation) pairs back to pointers.
 * Construction takes a freed slot or grows the table, and destruction returns the slot, so numbers
 * are reused while generations keep rising.
 */
#include "engine/core/Object.h"

#include <vector>

namespace Engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
    std::uint32_t nextFree = 0;
};

// Main thread only, like the rest of the object model.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}}; // slot 0 is the null handle
    // 0 means the free list is empty, which works because slot 0 is never handed out.
    std::uint32_t freeHead = 0;
    std::size_t live = 0;
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

} // namespace

Object::Object() {
    auto& t = Table();
    if (t.freeHead != 0) {
        _slot = t.freeHead;
        t.freeHead = t.slots[_slot].nextFree;
    } else {
        _slot = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    // Taken only after the table may have grown, since emplace_back can move the slots.
    Slot& s = t.slots[_slot];
    s.object = this;
    s.generation += 1; // generation 0 never names a live object
    _generation = s.generation;
    ++t.live;
}

Object::~Object() {
    auto& t = Table();
    Slot& s = t.slots[_slot];
    s.object = nullptr;
    // Old handles stop matching at once: the first object in a slot has generation 1, its death
    // makes it 2, and the next one gets 3.
    s.generation += 1;
    s.nextFree = t.freeHead;
    t.freeHead = _slot;
    --t.live;
}

Object* Object::FromHandle(std::uint32_t slot, std::uint32_t generation) {
    auto& t = Table();
    if (slot == 0 || slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

} // namespace Engine
