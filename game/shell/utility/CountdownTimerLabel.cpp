/*
 * Shows a remaining time in a text label and counts it down in a background task. StartCountdown
 * cancels the previous loop, shows the full time at once and starts a new loop, which shares the
 * remaining seconds with the text code and ends at zero or on cancellation.
 */
#include "game/shell/utility/CountdownTimerLabel.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/shell/utility/ITextLabel.h"

#include <algorithm>

namespace Frostmere::Utility {

void CountdownTimerLabel::StartCountdown(std::chrono::duration<double> duration) {
    _secondsRemaining = static_cast<float>(duration.count());
    StopCountdown();
    ShowText();
    if (_secondsRemaining <= 0) return;
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    if (!scheduler) {
        Engine::Log::WarningOnce("countdown-scheduler", "[CountdownTimerLabel] No task scheduler; the label stands still");
        return;
    }
    // Linked to the label's own token, so the loop can be cancelled through its owner as well as
    // by StopCountdown.
    _cts = Engine::CancellationSource::CreateLinked({Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(this))});
    TickLoop(_cts->Token()).Forget();
}

Engine::Task<> CountdownTimerLabel::TickLoop(Engine::CancellationToken token) {
    auto& scheduler = *GetRuntime().GetSystem<Engine::TaskScheduler>();
    while (!token.IsCancellationRequested() && _secondsRemaining > 0) {
        co_await scheduler.Seconds(UpdateDelay / 1000.0, token);
        // Each wake takes off one second, whatever UpdateDelay is, and stops at zero: 2.5 goes to
        // 1.5, 0.5, then 0.
        _secondsRemaining = std::max(0.0f, _secondsRemaining - 1);
        ShowText();
    }
}

void CountdownTimerLabel::StopCountdown() {
    if (!_cts) return;
    _cts->Cancel();
    _cts.reset();
}

void CountdownTimerLabel::ShowText() {
    if (!label) return;
    const std::string time = TimeFormatting::Format(timerFormat, std::chrono::duration<double>(_secondsRemaining));
    // A plain replacement: the format comes from content and is never a format string.
    std::string text = format;
    // The search resumes after the inserted time, so inserted text is never searched again.
    for (auto at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + time.size())) text.replace(at, 3, time);
    label->SetText(text);
}

} // namespace Frostmere::Utility
