#pragma once
// The desktop's display options, kept with the player's other options: full screen or a window,
// and the window's size. Applied at start-up and at once when changed; a display that cannot
// change (headless runs, phones) keeps them stored and shows nothing.
#include <string>
#include <vector>

namespace Frostmere {

struct DisplayResolution {
    int width = 0;
    int height = 0;
    bool operator==(const DisplayResolution&) const = default;
    std::string ToString() const;
};

class IDisplayTarget {
public:
    virtual ~IDisplayTarget() = default;
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual void SetResolution(DisplayResolution resolution) = 0;
    // The largest window the screen holds; 0 x 0 when unknown (every size is offered).
    virtual DisplayResolution DesktopSize() const { return {}; }
    // The size the window opened at; kept, not replaced by a stored one, when the command line
    // asked for it.
    virtual DisplayResolution StartSize() const { return {}; }
    virtual bool StartSizeAsked() const { return false; }
};

class DisplaySettings {
public:
    static constexpr const char* FullscreenKey = "options_fullscreen";
    static constexpr const char* ResolutionKey = "options_resolution";

    // The window sizes there are, smallest first; the first is the default.
    static const std::vector<DisplayResolution>& Resolutions();
    // Those that fit the screen (at least the smallest).
    static std::vector<DisplayResolution> Offered();

    static bool Fullscreen() { return _fullscreen; }
    static DisplayResolution Resolution() { return _resolution; }
    static void SetFullscreen(bool on);
    static void SetResolution(DisplayResolution resolution);
    // The next offered size after the current one, wrapping round; from a size that is not
    // offered, the smallest offered one larger than it.
    static void NextResolution();

    // Reads the stored options and applies them to the target (none: only read them).
    static void Init(IDisplayTarget* target);
    static bool HasTarget() { return _target != nullptr; }
    // "1600x900" to a size; false for anything that is not one of the offered sizes.
    static bool Parse(const std::string& text, DisplayResolution& out);

    static void Reset();

private:
    static inline bool _fullscreen = false;
    static inline DisplayResolution _resolution{1280, 720};
    static inline IDisplayTarget* _target = nullptr;
};

} // namespace Frostmere
