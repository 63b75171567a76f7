/*
 * Rounds an average to a short text and passes it to the provider only when that text differs from
 * the last one sent. Focus changes count only between Start and Dispose.
 */
#include "game/analytics/RunsCustomSegmentAnalyticsService.h"

#include <fmt/format.h>

#include <cmath>

namespace Frostmere::Analytics {

std::string RunsCustomSegmentAnalyticsService::FormatSegment(float average) {
    // Rounded half away from zero at the second decimal, as the format pattern does.
    const double hundredths = std::round(static_cast<double>(average) * 100.0);
    std::string text = fmt::format("{:.2f}", hundredths / 100.0);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // A whole number leaves a bare point behind: 3.00 is cut to "3." and then to "3". The point
    // also stops the zero stripping, so 10.00 ends as "10".
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

void RunsCustomSegmentAnalyticsService::Start() {
    _started = true;
    Report();
}

void RunsCustomSegmentAnalyticsService::OnApplicationFocus(bool hasFocus) {
    if (_started && hasFocus) Report();
}

void RunsCustomSegmentAnalyticsService::Report() {
    if (!_dailyCoreRuns) return;
    const float average = _dailyCoreRuns->AverageRunsPerActiveDay();
    // Written as a negation so that NaN is refused along with zero and negative averages.
    if (!(average > 0.0f)) return;
    std::string text = FormatSegment(average);
    if (_lastSegment == text) return;
    _lastSegment = text;
    _provider.SetCustomSegment(text);
}

} // namespace Frostmere::Analytics
