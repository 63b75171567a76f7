/*
 * Runs callbacks in a fixed order when the component is enabled: the common ones, then those of
 * the first case that matches, or the fallback list if none does. Case order therefore matters
 * when two cases hold the same value. An incomplete path stops it before the common ones.
 */
#include "game/config/DatabaseConditionSwitchMono.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/config/DatabaseConditionEvaluator.h"

namespace Frostmere::Runtime::Utils::Database {
namespace {

void Run(const std::vector<std::function<void()>>& callbacks) {
    for (const auto& callback : callbacks)
        if (callback) callback();
}

} // namespace

bool DatabaseConditionSwitchMono::Matches(const SwitchCase& switchCase) const {
    switch (_type) {
    case ConditionType::Bool: return DatabaseConditionEvaluator::EvaluateBool(_path, switchCase.BoolValue);
    case ConditionType::Int: return DatabaseConditionEvaluator::EvaluateInt(_path, switchCase.IntValue);
    case ConditionType::Float: return DatabaseConditionEvaluator::EvaluateFloat(_path, switchCase.FloatValue);
    case ConditionType::String: return DatabaseConditionEvaluator::EvaluateString(_path, switchCase.StringValue);
    }
    // A type value outside the enum matches no case, so _onNoMatch runs.
    return false;
}

void DatabaseConditionSwitchMono::OnEnable() {
    if (!_path.IsComplete()) {
        Engine::Log::Warning("[DatabaseConditionSwitchMono] Path is incomplete on {}", GetGameObject().Name());
        return;
    }
    Run(_onAlways);
    for (const auto& switchCase : _cases) {
        if (Matches(switchCase)) {
            Run(switchCase.OnMatch);
            return;
        }
    }
    Run(_onNoMatch);
}

} // namespace Frostmere::Runtime::Utils::Database
