/*
 * Holds the full-screen flag and window size in static state, writes each change to LocalStorage
 * and passes it to the display target when there is one. Init has to run before stored values and
 * the target count. SetResolution takes sizes from a fixed list, but Init may also adopt one from
 * the command line, so the current size can lie outside that list.
 */
#include "game/shell/settings/DisplaySettings.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <charconv>

namespace Frostmere {

// Parse reads this form back from storage, so the two must change together.
std::string DisplayResolution::ToString() const { return std::to_string(width) + "x" + std::to_string(height); }

const std::vector<DisplayResolution>& DisplaySettings::Resolutions() {
    static const std::vector<DisplayResolution> sizes{{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}};
    return sizes;
}

std::vector<DisplayResolution> DisplaySettings::Offered() {
    const DisplayResolution desktop = _target ? _target->DesktopSize() : DisplayResolution{};
    std::vector<DisplayResolution> offered;
    for (const auto& size : Resolutions())
        if (desktop.width <= 0 || desktop.height <= 0 || (size.width <= desktop.width && size.height <= desktop.height))
            offered.push_back(size);
    // A 1024 x 768 desktop holds none of the sizes, so 1280 x 720 is offered regardless.
    // NextResolution calls front() on the result and needs it not to be empty.
    if (offered.empty()) offered.push_back(Resolutions().front());
    return offered;
}

bool DisplaySettings::Parse(const std::string& text, DisplayResolution& out) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    DisplayResolution r;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto w = std::from_chars(begin, begin + x, r.width);
    auto h = std::from_chars(begin + x + 1, end, r.height);
    // Both numbers must fill their side of the first x completely. For "1600x900px" the second
    // read stops at p, short of the end, and the text is refused.
    if (w.ec != std::errc() || w.ptr != begin + x || h.ec != std::errc() || h.ptr != end) return false;
    const auto& sizes = Resolutions();
    if (std::find(sizes.begin(), sizes.end(), r) == sizes.end()) return false;
    out = r;
    return true;
}

void DisplaySettings::SetFullscreen(bool on) {
    _fullscreen = on;
    LocalStorage::SetBool(FullscreenKey, on);
    if (_target) _target->SetFullscreen(on);
}

void DisplaySettings::SetResolution(DisplayResolution resolution) {
    const auto& sizes = Resolutions();
    // An unlisted size is dropped before anything is stored, because Parse would refuse it at the
    // next start.
    if (std::find(sizes.begin(), sizes.end(), resolution) == sizes.end()) return;
    _resolution = resolution;
    LocalStorage::SetString(ResolutionKey, resolution.ToString());
    // Full screen takes the desktop's size; the window size waits for windowed mode.
    if (_target && !_fullscreen) _target->SetResolution(resolution);
}

void DisplaySettings::NextResolution() {
    const auto sizes = Offered();
    auto it = std::find(sizes.begin(), sizes.end(), _resolution);
    if (it == sizes.end()) {
        // A size of the command line's: on to the next larger one that is offered.
        it = std::find_if(sizes.begin(), sizes.end(),
                          [](const DisplayResolution& r) { return r.width * r.height > _resolution.width * _resolution.height; });
        // From 1366 x 768 (1,049,088 pixels) the first larger size is 1600 x 900 (1,440,000). With
        // nothing larger on offer it wraps to the smallest.
        SetResolution(it == sizes.end() ? sizes.front() : *it);
        return;
    }
    SetResolution(std::next(it) == sizes.end() ? sizes.front() : *std::next(it));
}

void DisplaySettings::Init(IDisplayTarget* target) {
    _target = target;
    _fullscreen = LocalStorage::GetBool(FullscreenKey, false);
    _resolution = Resolutions().front();
    if (LocalStorage::HasKey(ResolutionKey)) {
        const std::string stored = LocalStorage::GetString(ResolutionKey, "");
        if (!Parse(stored, _resolution)) {
            _resolution = Resolutions().front();
            Engine::Log::Warning("[DisplaySettings] Stored window size '{}' is not offered; using {}", stored,
                                 _resolution.ToString());
        }
    }
    if (!_target) return;
    if (_target->StartSizeAsked()) {
        // The command line wins over a stored size, as on every desktop; the stored one stays.
        const DisplayResolution asked = _target->StartSize();
        // Only memory changes here, so the next start without a command-line size goes back to the
        // stored one.
        if (asked.width > 0 && asked.height > 0) _resolution = asked;
        if (_fullscreen) _target->SetFullscreen(true);
        return;
    }
    // In full screen the stored size just waits in _resolution. With no stored size the window
    // stays as it opened.
    if (_fullscreen) _target->SetFullscreen(true);
    else if (LocalStorage::HasKey(ResolutionKey)) _target->SetResolution(_resolution);
}

void DisplaySettings::Reset() {
    _fullscreen = false;
    _resolution = Resolutions().front();
    _target = nullptr;
}

} // namespace Frostmere
