#include "game/liveops/festival/FestivalAutoplay.h"

#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/liveops/festival/FarmFestV2.h"
#include "game/run/AutoplayDriver.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::LiveOps {

using EventPass::EventPassController;
using FarmFestV2::FarmFestV2Controller;

namespace {

// The bot's menu visit: it goes to the festival when it opens and claims what its runs reached,
// each with a line, so a seeded week prints the same lines every time.
class FestivalAutoplay final : public IAutoplayMenuStep {
public:
    FestivalAutoplay(FarmFestV2Controller& gate, EventPassController& pass,
                     const Levels::ITimeLimitedEventLevelsManager& eventLevels)
        : _gate(gate), _pass(pass), _eventLevels(eventLevels) {}
    std::vector<std::string> BetweenRuns(int) override {
        std::vector<std::string> lines;
        _gate.Refresh(); // the day may have turned since the last run
        const auto phase = _gate.Phase();
        // Said from the first opening on, so the runs before it read as they always did.
        if (phase != _lastPhase && (_opened || phase == FarmFestV2::FarmFestV2Phase::Open)) {
            _opened = true;
            lines.push_back(
                fmt::format("festival: {}, {}/{} runs", FarmFestV2::ToString(phase), _gate.GateProgress(), _gate.GateTarget()));
        }
        _lastPhase = phase;
        const std::string id = FarmFestV2Controller::FARM_FEST_EVENT_ID;
        if (_gate.IsInFarmFest()) {
            if (auto* service = _pass.GetService(id)) {
                int claimed = 0;
                for (int i = 0; i <= service->CurrentTierIndex(); ++i) claimed += _pass.TryClaimFree(id, i, false) ? 1 : 0;
                lines.push_back(fmt::format("festival: {} points, tier {} of {}, {} tier(s) claimed", service->Points(),
                                            service->CurrentTierIndexPlusOne(), service->Milestones().size(), claimed));
            }
        } else if (phase == FarmFestV2::FarmFestV2Phase::Open && _gate.EnterFarmFest()) {
            _entering = true;
            lines.push_back("festival: enters the farm hill");
        }
        return lines;
    }
    // The switch to the farm hill runs behind a fade: the next launch waits for it. A festival
    // that closed meanwhile (a day passed) sends the game back instead, behind the same fade.
    bool HoldsTheLaunch() const override {
        if (_entering && (_gate.IsInFarmFest() || _gate.Phase() != FarmFestV2::FarmFestV2Phase::Open)) _entering = false;
        return _entering || _eventLevels.IsSwitching();
    }
    std::string Name() const override { return "the festival's switch of hill"; }

private:
    FarmFestV2Controller& _gate;
    EventPassController& _pass;
    const Levels::ITimeLimitedEventLevelsManager& _eventLevels;
    FarmFestV2::FarmFestV2Phase _lastPhase = FarmFestV2::FarmFestV2Phase::Disabled;
    mutable bool _entering = false;
    bool _opened = false;
};

} // namespace

std::unique_ptr<IAutoplayMenuStep> MakeFestivalAutoplay(FarmFestV2Controller& gate, EventPassController& pass,
                                                        const Levels::ITimeLimitedEventLevelsManager& eventLevels) {
    return std::make_unique<FestivalAutoplay>(gate, pass, eventLevels);
}

} // namespace Frostmere::Runtime::Features::LiveOps
