/*
 * Shows desktop notifications by starting a helper program for each one and checking later how it
 * ended. Show asks CommandFor for a command line, which needs a session bus and either notify-send
 * or gdbus on the PATH, then forks and remembers the child with its texts. Reap, called from Show,
 * Update and the destructor, collects finished children without blocking and logs the text of
 * those that failed. A failure can therefore surface after Show has already returned true.
 */
#include "engine/services/DesktopNotifier.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Engine {

DesktopNotifier::DesktopNotifier() : _environment([](const char* name) { return std::getenv(name); }) {}

// Collects only what has finished; a helper still running does not hold up the destruction.
DesktopNotifier::~DesktopNotifier() { Reap(); }

// Quotes and backslashes are escaped so that text cannot end the literal early: it's becomes
// 'it\'s'.
std::string DesktopNotifier::GVariantString(std::string_view text) {
    std::string out = "'";
    for (unsigned char c : text) {
        switch (c) {
        case '\'': out += "\\'"; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            else out += static_cast<char>(c);
        }
    }
    out += "'";
    return out;
}

// A non-empty bus address is enough by itself; otherwise a "bus" entry in the runtime folder must
// exist. A file system error counts as no bus.
bool DesktopNotifier::HasSessionBus() const {
    const char* address = _environment ? _environment("DBUS_SESSION_BUS_ADDRESS") : nullptr;
    if (address && *address) return true;
    const char* runtime = _environment ? _environment("XDG_RUNTIME_DIR") : nullptr;
    if (!runtime || !*runtime) return false;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

std::optional<std::filesystem::path> DesktopNotifier::FindProgram(std::string_view name) const {
    const char* path = _environment ? _environment("PATH") : nullptr;
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // Advanced before the checks below, so a skipped folder cannot stall the loop. For
        // "/usr/bin::tools:/bin" only /usr/bin and /bin are tried.
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
        if (folder.empty() || folder.front() != '/') continue; // only absolute folders
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> DesktopNotifier::CommandFor(std::string_view title, std::string_view body) const {
    if (!HasSessionBus()) return std::nullopt;
    // The "--" ends option parsing, so a title that starts with a dash is still taken as text.
    if (auto notifySend = FindProgram("notify-send"))
        return std::vector<std::string>{notifySend->string(), "--app-name=Brindlehop", "--", std::string(title),
                                        std::string(body)};
    // gdbus parses what follows the method name as GVariant text. Strings therefore go through
    // GVariantString, and the empty containers carry a type prefix because their element type
    // cannot be inferred.
    if (auto gdbus = FindProgram("gdbus"))
        return std::vector<std::string>{gdbus->string(),
                                        "call",
                                        "--session",
                                        "--dest",
                                        "org.freedesktop.Notifications",
                                        "--object-path",
                                        "/org/freedesktop/Notifications",
                                        "--method",
                                        "org.freedesktop.Notifications.Notify",
                                        GVariantString("Brindlehop"),
                                        "uint32 0",
                                        GVariantString(""),
                                        GVariantString(title),
                                        GVariantString(body),
                                        "@as []",
                                        "@a{sv} {}",
                                        "int32 -1"};
    return std::nullopt;
}

// True means that a helper was started, not that the notification appeared. False leaves the
// logging to the caller.
bool DesktopNotifier::Show(std::string_view title, std::string_view body) {
    Reap();
    auto command = CommandFor(title, body);
    if (!command) return false;
    // These pointers refer into the strings of command, which must stay alive and unchanged until
    // exec. The array is built before the fork because allocating memory in the child is not
    // async-signal-safe.
    std::vector<char*> argv;
    for (std::string& a : *command) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        Log::WarningOnce("desktop-notifier-fork", "[Notification]: cannot start {} ({})", (*command)[0], std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int null = ::open("/dev/null", O_RDWR);
        // Silences the helper; if the open failed, it keeps the inherited streams. A failed exec
        // ends with 127, which Reap treats like any other failure.
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The texts are copied because the views may be gone by the time Reap needs them for the log.
    _children.push_back({static_cast<int>(pid), std::string(title), std::string(body)});
    return true;
}

void DesktopNotifier::Reap() {
    for (auto it = _children.begin(); it != _children.end();) {
        int status = 0;
        const pid_t done = ::waitpid(static_cast<pid_t>(it->pid), &status, WNOHANG);
        // Zero means that the child is still running, so it stays listed for the next call.
        if (done == 0) {
            ++it;
            continue;
        }
        // Logs a child that was killed by a signal or returned non-zero. When waitpid itself fails
        // there is no status to judge, so the entry is dropped silently.
        if (done > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            Log::WarningOnce("desktop-notifier-exit", "[Notification]: the desktop's notification service did not answer");
            Log::Info("[Notification]: {} - {}", it->title, it->body);
        }
        it = _children.erase(it);
    }
}

} // namespace Engine
