#pragma once
// What the game reads about the device: culture and region, operating system, model, display
// refresh rates, the application's version and build, and opening links in the system browser
// or mail program.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class DeviceInfo {
public:
    // Reads one environment variable; nothing when unset.
    using Environment = std::function<const char*(const char*)>;
    // Hands a checked link to the system; false when it could not.
    using UrlLauncher = std::function<bool(const std::string& url)>;

    DeviceInfo();
    void SetEnvironment(Environment environment) { _environment = std::move(environment); }
    void SetUrlLauncher(UrlLauncher launcher) { _launcher = std::move(launcher); }

    // "en-US" from LC_ALL or LANG; empty (the invariant culture) for "C", "POSIX" or nothing.
    std::string Culture() const;
    // The two-letter region of the culture ("US"); empty when it names none.
    std::string Region() const { return RegionOf(Culture()); }
    // "Linux 6.1.0-13-amd64 / Debian GNU/Linux 12 (bookworm)".
    std::string OperatingSystem() const;
    std::string DeviceModel() const;
    std::string PlatformName() const { return "Linux"; }
    // Of the first display's modes when SDL video is running; otherwise 60 Hz.
    std::vector<double> RefreshRates() const;

    // Only http, https and mailto links, without blanks or control characters; anything else is
    // refused with a log line. Never goes through a shell.
    bool OpenUrl(std::string_view url) const;

    static std::string ApplicationVersion();
    // The commit the build was made from; empty when unknown.
    static std::string BuildId();

    static std::string CultureFromLocale(std::string_view posixLocale);
    static std::string RegionOf(std::string_view culture);
    static bool IsOpenableUrl(std::string_view url);

private:
    Environment _environment;
    UrlLauncher _launcher;
};

} // namespace Engine
