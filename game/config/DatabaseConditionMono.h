#pragma once
// A scene component that evaluates a database condition each time it is enabled and runs the
// callbacks the level designer wired.
#include "engine/core/Component.h"
#include "game/config/DatabaseConditionEvaluator.h"

#include <functional>
#include <vector>

namespace Frostmere::Runtime::Utils::Database {

class DatabaseConditionMono final : public Engine::Component {
public:
    DatabaseConditionValues _condition;
    std::vector<std::function<void()>> OnConditionTrue;
    std::vector<std::function<void()>> OnConditionFalse;
    std::vector<std::function<void(bool)>> OnCondition;

    void OnEnable() override;
    const char* TypeName() const override { return "DatabaseConditionMono"; }
};

} // namespace Frostmere::Runtime::Utils::Database
