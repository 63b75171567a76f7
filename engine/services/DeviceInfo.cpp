/*
 * Answers questions about the Linux machine and opens links. Culture and region come from locale
 * variables, the system and model from uname and files under /etc and /sys, refresh rates from
 * SDL, and version and build from compile-time macros. Each query reads its source afresh and
 * falls back to a default or an empty string when that source is absent. OpenUrl checks a link
 * before passing it to the launcher, by default a detached xdg-open; environment and launcher are
 * both replaceable.
 */
#include "engine/services/DeviceInfo.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifndef BRINDLE_VERSION
// Applies only when the build defines no version of its own.
#define BRINDLE_VERSION "0.0.0"
#endif
#ifndef BRINDLE_BUILD_ID
#define BRINDLE_BUILD_ID ""
#endif

namespace Engine {
namespace {

std::string Trim(std::string s) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    // The first erase empties an all-blank string, leaving the second nothing to do. In the
    // second, base() turns the reverse position into the one just past the last non-blank
    // character.
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

// A file that cannot be opened yields an empty string, which DeviceModel takes as unknown.
std::string ReadLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

bool AllAlpha(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Path of xdg-open, looked up before forking so the child only has to exec.
std::string FindOnPath(const char* program) {
    // The default folders apply only when PATH is unset; a PATH that is set but empty finds
    // nothing.
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty()) continue;
        std::string candidate = std::string(dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool LaunchWithXdgOpen(const std::string& url) {
    const std::string program = FindOnPath("xdg-open");
    if (program.empty()) {
        Log::Warning("[Device] Cannot open links: xdg-open is not installed");
        return false;
    }
    // No shell sees the link: it is one argument of execv, so characters such as & or ; have no
    // special meaning.
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    // Fork twice so that the browser is not our child and leaves no zombie behind.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The grandchild becomes the program while the middle process exits at once, so the wait
        // below is short however long the browser runs.
        if (fork() == 0) {
            execv(program.c_str(), argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Reports that the middle process ended normally; whether xdg-open managed to open the link is
    // not known here.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

DeviceInfo::DeviceInfo()
    : _environment([](const char* name) -> const char* { return std::getenv(name); }), _launcher(LaunchWithXdgOpen) {}

// Turns a POSIX locale into a culture name: "de_AT.UTF-8" gives "de-AT" and "pt" gives "pt". A
// territory that is not two letters is dropped, so "es_419" gives "es", while an unusable language
// empties the whole result.
std::string DeviceInfo::CultureFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    const auto underscore = locale.find('_');
    const std::string_view language = locale.substr(0, underscore);
    if (language.size() < 2 || language.size() > 3 || !AllAlpha(language)) return {};
    std::string culture = Lower(language);
    if (underscore != std::string_view::npos) {
        const std::string_view territory = locale.substr(underscore + 1);
        if (territory.size() == 2 && AllAlpha(territory)) {
            culture += '-';
            for (char c : territory) culture += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return culture;
}

std::string DeviceInfo::RegionOf(std::string_view culture) {
    // Searches from the end so that a script part is passed over: "zh-Hant-TW" gives "TW". For
    // "zh-Hant" the last part has four letters, so the result is empty.
    const auto dash = culture.rfind('-');
    if (dash == std::string_view::npos) return {};
    const std::string_view region = culture.substr(dash + 1);
    if (region.size() != 2 || !AllAlpha(region)) return {};
    return {static_cast<char>(std::toupper(static_cast<unsigned char>(region[0]))),
            static_cast<char>(std::toupper(static_cast<unsigned char>(region[1])))};
}

std::string DeviceInfo::Culture() const {
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = _environment(name);
        // The first non-empty variable decides, even if it maps to nothing: LC_ALL=C with
        // LANG=en_US.UTF-8 gives an empty culture.
        if (value && *value) return CultureFromLocale(value);
    }
    return {};
}

std::string DeviceInfo::OperatingSystem() const {
    utsname names{};
    std::string os = uname(&names) == 0 ? std::string(names.sysname) + " " + names.release : "Linux";
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        if (!line.starts_with("PRETTY_NAME=")) continue;
        // 12 is the length of "PRETTY_NAME="; the quotes around the value are removed next.
        std::string pretty = line.substr(12);
        std::erase(pretty, '"');
        if (!pretty.empty()) os += " / " + pretty;
        break;
    }
    return os;
}

std::string DeviceInfo::DeviceModel() const {
    const std::string vendor = ReadLine("/sys/devices/virtual/dmi/id/sys_vendor");
    const std::string product = ReadLine("/sys/devices/virtual/dmi/id/product_name");
    // The vendor is put in front only when the product name does not already begin with it.
    if (!product.empty()) return vendor.empty() || product.starts_with(vendor) ? product : vendor + " " + product;
    utsname names{};
    // Without a product name the machine type has to do, for example "PC (x86_64)".
    return uname(&names) == 0 ? std::string("PC (") + names.machine + ")" : "PC";
}

std::vector<double> DeviceInfo::RefreshRates() const {
    std::vector<double> rates;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // A negative count, SDL's error result, skips the loop and leads to the 60 Hz fallback.
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.refresh_rate > 0) rates.push_back(mode.refresh_rate);
        }
        // Modes of different resolution repeat the same rate, and unique removes only neighbours,
        // so sorting comes first: 60, 144, 60 becomes 60, 144. Callers get an ascending list that
        // is never empty.
        std::sort(rates.begin(), rates.end());
        rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    }
    if (rates.empty()) rates.push_back(60.0);
    return rates;
}

bool DeviceInfo::IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > 32768) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = Lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
    if (scheme == "mailto") return !rest.empty();
    return false;
}

bool DeviceInfo::OpenUrl(std::string_view url) const {
    if (!IsOpenableUrl(url)) {
        const auto colon = url.find(':');
        // Only the scheme is logged, cut to 32 characters, so the rest of a refused link stays out
        // of the log.
        const std::string_view scheme = colon == std::string_view::npos ? std::string_view()
                                                                        : url.substr(0, std::min<std::size_t>(colon, 32));
        Log::Warning("[Device] Refused to open a link: only http, https and mailto links are opened (scheme '{}')", scheme);
        return false;
    }
    // An empty launcher gives false instead of a call that would throw.
    return _launcher && _launcher(std::string(url));
}

std::string DeviceInfo::ApplicationVersion() { return BRINDLE_VERSION; }
std::string DeviceInfo::BuildId() { return BRINDLE_BUILD_ID; }

} // namespace Engine
