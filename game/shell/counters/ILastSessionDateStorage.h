/*
 * Separates keeping the session date from reading the previous one, so readers of the earlier date
 * need no access to storage.
 */
#pragma once
#include "game/shell/clocks/DateTime.h"

#include <optional>

namespace Frostmere {

class ILastSessionDateStorage {
public:
    virtual ~ILastSessionDateStorage() = default;
    virtual bool TryLoad(DateTime& utcDate) = 0;
    virtual void Save(DateTime utcDate) = 0;
};

class ILastSessionDateProvider {
public:
    virtual ~ILastSessionDateProvider() = default;
    virtual std::optional<DateTime> PreviousSessionDate() = 0;
};

} // namespace Frostmere
