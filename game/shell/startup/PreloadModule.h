#pragma once
// One step of start-up. A step does its work in PreloadExplicit (called when its turn comes) or
// starts it when created, and reports completion only through IsReady.
#include "engine/core/Component.h"

#include <cstdint>

namespace Frostmere {

enum class LoadType : std::int32_t { Preload = 0, Postload = 1 };

class PreloadModule : public Engine::Component {
public:
    Frostmere::LoadType LoadType = Frostmere::LoadType::Preload;
    std::int32_t Order = 0;
    bool IsReady = false;
    // A step that is not ready after this many seconds of real time is logged and passed, so
    // start-up never hangs on one step.
    double TimeoutSeconds = 30.0;

    virtual void PreloadExplicit() {}
    // The step's type name, as the start-up log lines show it.
    virtual const char* ModuleName() const = 0;
};

} // namespace Frostmere
