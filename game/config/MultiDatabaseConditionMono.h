/*
 * Holds the conditions, the connector and the callback lists that OnEnable works through.
 */
#pragma once
// A scene component that joins several database conditions with And or Or when enabled.
#include "engine/core/Component.h"
#include "game/config/DatabaseConditionEvaluator.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Frostmere::Runtime::Utils::Database {

class MultiDatabaseConditionMono final : public Engine::Component {
public:
    enum class Connector : std::int32_t { And = 0, Or = 1 };

    // Adds questions about the inherited type and path; Evaluate hands the entry itself to the
    // shared evaluator.
    struct ConditionEntry : DatabaseConditionValues {
        bool IsBool() const { return _type == ConditionType::Bool; }
        bool IsInt() const { return _type == ConditionType::Int; }
        bool IsFloat() const { return _type == ConditionType::Float; }
        bool IsString() const { return _type == ConditionType::String; }
        bool IsComplete() const { return _path.IsComplete(); }
        bool Evaluate() const { return DatabaseConditionEvaluator::Evaluate(*this); }
    };

    // And needs every condition to hold, Or needs one.
    Connector _connector = Connector::And;
    std::vector<ConditionEntry> _conditions;
    // One of the two lists below runs per completed evaluation, followed by OnCondition, which
    // receives the result either way.
    std::vector<std::function<void()>> OnConditionTrue;
    std::vector<std::function<void()>> OnConditionFalse;
    std::vector<std::function<void(bool)>> OnCondition;

    // No result is stored, so each call evaluates the conditions anew.
    void OnEnable() override;
    const char* TypeName() const override { return "MultiDatabaseConditionMono"; }
};

} // namespace Frostmere::Runtime::Utils::Database
