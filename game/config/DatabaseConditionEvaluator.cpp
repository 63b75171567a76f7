/*
 * Reads a cell through DatabaseController and compares it with a reference of the chosen type.
 * Each call looks the cell up afresh and keeps nothing, so a result taken before the database is
 * built rests on the missing results and may differ later. Evaluate only picks the comparison by
 * type.
 */
#include "game/config/DatabaseConditionEvaluator.h"

#include "game/config/DatabaseController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere::Runtime::Utils::Database {

using Runtime::Database::DatabaseController;

bool DatabaseConditionEvaluator::EvaluateBool(const DatabasePath& path, bool referenceValue) {
    return DatabaseController::GetBool(path.File(), path.ID(), path.Property()) == referenceValue;
}

bool DatabaseConditionEvaluator::EvaluateInt(const DatabasePath& path, int referenceValue) {
    return DatabaseController::GetInt(path.File(), path.ID(), path.Property()) == referenceValue;
}

bool DatabaseConditionEvaluator::EvaluateFloat(const DatabasePath& path, float referenceValue) {
    return Approximately(DatabaseController::GetFloat(path.File(), path.ID(), path.Property()), referenceValue);
}

bool DatabaseConditionEvaluator::EvaluateString(const DatabasePath& path, std::string_view referenceValue) {
    const auto cell = DatabaseController::GetString(path.File(), path.ID(), path.Property());
    return cell && *cell == referenceValue;
}

// The tolerance grows with the larger magnitude: around 1000 it is 0.001, so 1000.0005 equals 1000
// but 1000.01 does not. The tiny floor is needed because the comparison is strict; without it 0
// would not equal 0.
bool DatabaseConditionEvaluator::Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

bool DatabaseConditionEvaluator::Evaluate(const DatabaseConditionValues& values) {
    switch (values._type) {
    case ConditionType::Bool: return EvaluateBool(values._path, values._boolValue);
    case ConditionType::Int: return EvaluateInt(values._path, values._intValue);
    case ConditionType::Float: return EvaluateFloat(values._path, values._floatValue);
    case ConditionType::String: return EvaluateString(values._path, values._stringValue);
    }
    return true;
}

} // namespace Frostmere::Runtime::Utils::Database
