#pragma once
// "last_session_date": a UTC instant in the round-trip form.
#include "game/shell/counters/ILastSessionDateStorage.h"

namespace Frostmere {

class LastSessionDateLocalStorage : public ILastSessionDateStorage {
public:
    static constexpr const char* Key = "last_session_date";
    bool TryLoad(DateTime& utcDate) override;
    void Save(DateTime utcDate) override;
};

} // namespace Frostmere
