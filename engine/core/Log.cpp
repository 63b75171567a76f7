/*
 * Sends each message to the console, an optional log file and the registered listeners, all from
 * one process-wide state built on first use. One mutex guards that state: Write logs to both
 * outputs and copies the listener list under it, then calls the listeners unlocked. LogCapture is
 * such a listener and stores the lines it receives.
 */
#include "engine/core/Log.h"

#include <filesystem>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    bool consoleEnabled = true;
    std::set<std::string, std::less<>> onceKeys;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextListener = 1;
    // Declared last, so it is destroyed first and connections expire before the listener list
    // goes.
    ConnectionToken listenersAlive;
};

// Takes the mutex itself, so the caller must not hold it.
bool HasListener(LogState& s, int id) {
    std::lock_guard lock(s.mutex);
    return std::any_of(s.listeners.begin(), s.listeners.end(), [id](const auto& entry) { return entry.first == id; });
}

LogState& State() {
    static LogState state;
    return state;
}

std::shared_ptr<spdlog::logger> MakeConsole() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("brindlehop", sink);
    logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    logger->set_level(spdlog::level::info);
    return logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void Log::Initialise(const std::string& logFilePath, bool console) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleEnabled = console;
    if (!s.console) s.console = MakeConsole();
    // Closes the file of an earlier call before the rename, which some platforms refuse for an
    // open file.
    s.file.reset();
    if (!logFilePath.empty()) {
        // The previous session's log is kept, one generation, for bug reports.
        std::error_code ec;
        // "game.log" becomes "game.log.1". The error_code overloads do not throw, and a failed
        // rename does not stop the new log from opening.
        if (std::filesystem::exists(logFilePath, ec)) std::filesystem::rename(logFilePath, logFilePath + ".1", ec);
        try {
            auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(logFilePath, true);
            s.file = std::make_shared<spdlog::logger>("brindlehop-file", sink);
            s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
            // Info is the lowest level written, so each line is flushed at once and survives a
            // crash.
            s.file->flush_on(spdlog::level::info);
        } catch (const spdlog::spdlog_ex& e) {
            // Goes straight to the console logger: Write would lock the mutex already held here.
            s.console->warn("[Log] Cannot open log file {}: {}", logFilePath, e.what());
        }
    }
}

// Only the file is closed; console and listeners keep receiving lines.
void Log::Shutdown() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) s.file->flush();
    s.file.reset();
}

void Log::SetConsole(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleEnabled = enabled;
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::vector<std::pair<int, Listener>> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.consoleEnabled) {
            if (!s.console) s.console = MakeConsole();
            // The message is passed as an argument, so braces in it are not read as a format.
            s.console->log(ToSpd(level), "{}", message);
        }
        if (s.file) s.file->log(ToSpd(level), "{}", message);
        listeners = s.listeners;
    }
    // Called outside the lock, so a listener may log; one released meanwhile is skipped.
    for (auto& [id, listener] : listeners)
        if (HasListener(s, id)) listener(level, message);
}

void Log::ResetOnce() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.onceKeys.clear();
}

// True only when the key was newly inserted. Warnings and errors share the set, so one key used
// for both reports only the first.
bool Log::FirstTime(std::string_view key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.onceKeys.emplace(key).second;
}

Connection Log::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    const int id = s.nextListener++;
    s.listeners.emplace_back(id, std::move(listener));
    // Captures the id because positions shift as others are erased. Releasing locks the mutex,
    // which is free while listeners run, so a listener may drop its own connection.
    return s.listenersAlive.Make([id] {
        auto& state = State();
        std::lock_guard relock(state.mutex);
        std::erase_if(state.listeners, [id](const auto& entry) { return entry.first == id; });
    });
}

// The callback captures this; _listening is declared after _lines, so it unsubscribes before the
// lines are destroyed.
LogCapture::LogCapture()
    : _listening(
          Log::AddListener([this](LogLevel level, std::string_view text) { _lines.push_back({level, std::string(text)}); })) {}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts lines, not occurrences: "a a" counts once for "a".
int LogCapture::Count(std::string_view fragment) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
                                          [&](const Line& line) { return line.text.find(fragment) != std::string::npos; }));
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const Line& line) { return line.level == level; }));
}

} // namespace Engine
