/*
 * Checks the path before asking the evaluator, so an unfinished condition lets its caller go on
 * and looks up nothing.
 */
#include "game/config/DatabaseConditionSO.h"

#include "engine/core/Log.h"

namespace Frostmere::Runtime::Utils::Database {

bool DatabaseConditionSO::Evaluate() const {
    if (!_values._path.IsComplete()) {
        Engine::Log::Warning("[DatabaseConditionSO] Path incomplete on {}", _name);
        return true;
    }
    return DatabaseConditionEvaluator::Evaluate(_values);
}

} // namespace Frostmere::Runtime::Utils::Database
