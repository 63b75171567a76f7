#pragma once
// A pooled UI piece that tells its pool when it may be taken back.
#include "game/shell/storage/CallbackList.h"

namespace Frostmere {

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual CallbackList<>& OnPooled() = 0;
    virtual void Pool() = 0;
};

} // namespace Frostmere
