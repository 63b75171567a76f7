#pragma once
// The game's callback lists are the engine's listener lists.
#include "engine/core/ListenerList.h"

namespace Frostmere {

template <typename... Args>
using CallbackList = Engine::ListenerList<Args...>;

} // namespace Frostmere
