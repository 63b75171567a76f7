/*
 * Picks one of two callback lists by the condition's result, then passes the result itself to a
 * third; an incomplete path runs none of them.
 */
#include "game/config/DatabaseConditionMono.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Frostmere::Runtime::Utils::Database {

void DatabaseConditionMono::OnEnable() {
    if (!_condition._path.IsComplete()) {
        Engine::Log::Warning("[DatabaseConditionMono] Path is incomplete on {}", GetGameObject().Name());
        return;
    }
    const bool result = DatabaseConditionEvaluator::Evaluate(_condition);
    // Empty callbacks are skipped, since calling an empty std::function throws.
    for (const auto& callback : result ? OnConditionTrue : OnConditionFalse)
        if (callback) callback();
    for (const auto& callback : OnCondition)
        if (callback) callback(result);
}

} // namespace Frostmere::Runtime::Utils::Database
