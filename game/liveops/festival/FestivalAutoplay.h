/*
 * Declares the factory for the step and keeps its class in the .cpp, so callers need no festival
 * headers to name it.
 */
#pragma once
// The bot's menu step for the festival (see the .cpp).
#include <memory>

namespace Frostmere {
class IAutoplayMenuStep;
}
namespace Frostmere::Runtime::Features::Levels {
class ITimeLimitedEventLevelsManager;
}
namespace Frostmere::Runtime::Features::LiveOps::EventPass {
class EventPassController;
}
namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2 {
class FarmFestV2Controller;
}

namespace Frostmere::Runtime::Features::LiveOps {

// The step keeps references to the three arguments, which must outlive it; the caller owns the
// step.
std::unique_ptr<IAutoplayMenuStep> MakeFestivalAutoplay(FarmFestV2::FarmFestV2Controller& gate,
                                                        EventPass::EventPassController& pass,
                                                        const Levels::ITimeLimitedEventLevelsManager& eventLevels);

} // namespace Frostmere::Runtime::Features::LiveOps
