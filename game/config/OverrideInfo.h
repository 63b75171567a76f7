#pragma once
// A tunable value with a designer default and an optional path to a CSV cell. When enabled with a
// complete path it reads that cell, and a missing cell reads as 0, false or none, not as the
// default: a remote table that drops a row turns the feature's value off rather than back on.
#include "game/config/DatabaseController.h"
#include "game/config/DatabasePath.h"

#include <optional>
#include <string>

namespace Frostmere::Runtime::Utils::Database {

class OverrideInfoDrawable {};

template <typename T>
class OverrideInfo : public OverrideInfoDrawable {
public:
    OverrideInfo() = default;
    OverrideInfo(bool enabled, T defaultValue, DatabasePath path)
        : _enabled(enabled), _defaultValue(std::move(defaultValue)), _databasePath(std::move(path)) {}
    virtual ~OverrideInfo() = default;
    OverrideInfo(const OverrideInfo&) = default;
    OverrideInfo& operator=(const OverrideInfo&) = default;

    const T& Default() const { return _defaultValue; }
    virtual T Get() const = 0;

protected:
    bool IsEnabled() const { return _enabled && _databasePath.IsComplete(); }
    const T& DefaultValue() const { return _defaultValue; }
    const std::string& File() const { return _databasePath.File(); }
    const std::string& ID() const { return _databasePath.ID(); }
    const std::string& Property() const { return _databasePath.Property(); }

private:
    bool _enabled = false;
    T _defaultValue{};
    DatabasePath _databasePath;
};

class OverrideInfoBool final : public OverrideInfo<bool> {
public:
    using OverrideInfo::OverrideInfo;
    bool Get() const override {
        return IsEnabled() ? Runtime::Database::DatabaseController::GetBool(File(), ID(), Property()) : DefaultValue();
    }
};

class OverrideInfoInt final : public OverrideInfo<int> {
public:
    using OverrideInfo::OverrideInfo;
    int Get() const override {
        return IsEnabled() ? Runtime::Database::DatabaseController::GetInt(File(), ID(), Property()) : DefaultValue();
    }
};

class OverrideInfoFloat final : public OverrideInfo<float> {
public:
    using OverrideInfo::OverrideInfo;
    float Get() const override {
        return IsEnabled() ? Runtime::Database::DatabaseController::GetFloat(File(), ID(), Property()) : DefaultValue();
    }
};

// Text that may be none: a missing cell gives none even when the default is set.
class OverrideInfoString final : public OverrideInfo<std::optional<std::string>> {
public:
    using OverrideInfo::OverrideInfo;
    std::optional<std::string> Get() const override {
        return IsEnabled() ? Runtime::Database::DatabaseController::GetString(File(), ID(), Property()) : DefaultValue();
    }
};

} // namespace Frostmere::Runtime::Utils::Database
