#pragma once
// Compares one CSV cell with a reference value. Missing cells read as the lookups' missing
// results (0, false, none), so a missing Bool cell holds exactly when the reference is false.
#include "game/config/ConditionType.h"
#include "game/config/DatabasePath.h"

#include <string>
#include <string_view>

namespace Frostmere::Runtime::Utils::Database {

// The reference values a condition holds.
struct DatabaseConditionValues {
    DatabasePath _path;
    ConditionType _type = ConditionType::Bool;
    bool _boolValue = false;
    int _intValue = 0;
    float _floatValue = 0;
    std::string _stringValue;
};

class DatabaseConditionEvaluator {
public:
    static bool EvaluateBool(const DatabasePath& path, bool referenceValue);
    static bool EvaluateInt(const DatabasePath& path, int referenceValue);
    static bool EvaluateFloat(const DatabasePath& path, float referenceValue);
    // Ordinal and case-sensitive; a missing cell never equals a reference, not even an empty one.
    static bool EvaluateString(const DatabasePath& path, std::string_view referenceValue);

    // The evaluator for `values._type` with the matching reference; true for any other type value.
    static bool Evaluate(const DatabaseConditionValues& values);
    // Whether two floats are equal within the cell comparison's tolerance.
    static bool Approximately(float a, float b);
};

} // namespace Frostmere::Runtime::Utils::Database
