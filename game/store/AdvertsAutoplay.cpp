/*
 * Supplies autoplay with a step that, between runs, finishes the store screen's overlay advert if
 * one is playing, and hides the class behind a factory.
 */
#include "game/store/AdvertsAutoplay.h"

#include "engine/services/OverlayAdvertService.h"
#include "game/run/AutoplayDriver.h"
#include "game/store/StoreScreen.h"

namespace Frostmere::Store {

namespace {

class AutoplayClosesAdverts final : public IAutoplayMenuStep {
public:
    explicit AutoplayClosesAdverts(IAPStoreUI& screen) : _screen(screen) {}
    std::vector<std::string> BetweenRuns(int) override {
        if (auto* overlay = _screen.Overlay(); overlay && overlay->IsPlaying()) overlay->Finish();
        return {};
    }
    std::string Name() const override { return "the advert card"; }

private:
    // The screen is held by reference, so it must outlive the step.
    IAPStoreUI& _screen;
};

} // namespace

std::unique_ptr<IAutoplayMenuStep> MakeAdvertsAutoplay(IAPStoreUI& screen) {
    return std::make_unique<AutoplayClosesAdverts>(screen);
}

} // namespace Frostmere::Store
