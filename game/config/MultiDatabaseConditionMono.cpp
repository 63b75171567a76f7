/*
 * Checks that every condition has a complete path, combines their results, then calls the
 * callbacks for the outcome.
 */
#include "game/config/MultiDatabaseConditionMono.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Frostmere::Runtime::Utils::Database {

void MultiDatabaseConditionMono::OnEnable() {
    const std::string& name = GetGameObject().Name();
    if (_conditions.empty()) {
        Engine::Log::Warning("[MultiDatabaseConditionMono] No conditions configured on {}", name);
        return;
    }
    // All paths are checked before any condition is evaluated, so one incomplete path means no
    // callbacks at all, even if an earlier condition would have settled the result.
    for (size_t i = 0; i < _conditions.size(); ++i) {
        if (!_conditions[i].IsComplete()) {
            Engine::Log::Warning("[{0}] Condition [{1}] path is incomplete on {2}", "MultiDatabaseConditionMono", i, name);
            return;
        }
    }
    // This value stands when no condition settles the matter: true for And, false for Or. Or over
    // false, true, false stops at the second.
    bool result = _connector == Connector::And;
    for (const auto& entry : _conditions) {
        const bool value = entry.Evaluate();
        if (_connector == Connector::And && !value) {
            result = false;
            break;
        }
        if (_connector == Connector::Or && value) {
            result = true;
            break;
        }
    }
    for (const auto& callback : result ? OnConditionTrue : OnConditionFalse)
        if (callback) callback();
    for (const auto& callback : OnCondition)
        if (callback) callback(result);
}

} // namespace Frostmere::Runtime::Utils::Database
