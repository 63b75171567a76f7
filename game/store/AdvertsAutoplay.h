#pragma once
// The bot's menu step for the adverts: it closes an advert card as a player would, before it plays on.
#include <memory>

namespace Frostmere {
class IAutoplayMenuStep;
}

namespace Frostmere::Store {

class IAPStoreUI;

std::unique_ptr<IAutoplayMenuStep> MakeAdvertsAutoplay(IAPStoreUI& screen);

} // namespace Frostmere::Store
