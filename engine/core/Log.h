#pragma once
// The logging facade: information, warning and error, over spdlog (console and a log file).
#include "engine/core/Connection.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    // Console only until a file is set; safe to call before Initialise.
    static void Initialise(const std::string& logFilePath, bool console = true);
    static void Shutdown();
    static void SetConsole(bool enabled);

    static void Write(LogLevel level, std::string_view message);

    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    // Bad data is reported once per key, however often it is read.
    template <typename... Args>
    static void WarningOnce(std::string_view key, fmt::format_string<Args...> format, Args&&... args) {
        if (FirstTime(key)) Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void ErrorOnce(std::string_view key, fmt::format_string<Args...> format, Args&&... args) {
        if (FirstTime(key)) Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }
    static void ResetOnce();

    // Every line also goes to the listeners (tests read the log through one), in the order they
    // were added; dropping the connection removes one.
    using Listener = std::function<void(LogLevel, std::string_view)>;
    [[nodiscard]] static Connection AddListener(Listener listener);

private:
    static bool FirstTime(std::string_view key);
};

// Collects log lines while alive; tests use it to check what was logged.
class LogCapture {
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    Connection _listening;
};

} // namespace Engine
