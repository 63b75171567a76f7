/*
 * Extends a time provider with a validity flag and a callback list for its changes.
 */
#pragma once
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/storage/CallbackList.h"

namespace Frostmere {

class IServerTimeProvider : public ITimeProvider {
public:
    virtual bool IsServerTimeValid() const = 0;
    virtual CallbackList<bool>& OnServerTimeValidChanged() = 0;
};

} // namespace Frostmere
