#pragma once
// Fresh process-wide shell services per test, and a display with chosen refresh rates.
#include "game/shell/audio/AudioManager.h"
#include "game/shell/settings/IFrameRateTarget.h"
#include "game/shell/settings/Settings.h"
#include "game/shell/settings/StartupHooks.h"

#include "ShellTestSupport.h"

#include <vector>

namespace ShellTest {

class FakeDisplay final : public Frostmere::IFrameRateTarget {
public:
    std::vector<double> rates;
    int target = 0;
    std::vector<double> DisplayRefreshRates() const override { return rates; }
    void SetTargetFrameRate(int framesPerSecond) override { target = framesPerSecond; }
    int TargetFrameRate() const override { return target; }
};

// Clears the static services before and after each test.
class ServicesReset {
public:
    ServicesReset() { Clear(); }
    ~ServicesReset() { Clear(); }
    ServicesReset(const ServicesReset&) = delete;
    ServicesReset& operator=(const ServicesReset&) = delete;

private:
    static void Clear() {
        Frostmere::Settings::Reset();
        Frostmere::AudioManager::Shutdown();
        Frostmere::StartupHooks::Clear();
    }
};

} // namespace ShellTest
