#pragma once
// A database condition held by a configuration asset, for code (the daily task filter).
#include "game/config/DatabaseConditionEvaluator.h"

#include <string>

namespace Frostmere::Runtime::Utils::Database {

class DatabaseConditionSO {
public:
    DatabaseConditionSO() = default;
    DatabaseConditionSO(std::string name, DatabaseConditionValues values) : _name(std::move(name)), _values(std::move(values)) {}

    // True when the path is incomplete (with a warning), else the condition's result.
    bool Evaluate() const;
    const std::string& Name() const { return _name; }

private:
    std::string _name;
    DatabaseConditionValues _values;
};

} // namespace Frostmere::Runtime::Utils::Database
