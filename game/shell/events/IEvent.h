#pragma once
// Marks a type as an event record: a small value that EventBus<T> carries.
namespace Frostmere {

struct IEvent {};

} // namespace Frostmere
