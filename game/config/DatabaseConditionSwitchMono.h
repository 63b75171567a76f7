/*
 * Pairs one cell address and type with a list of cases, so the cases are compared the same way and
 * differ in their reference values and callbacks.
 */
#pragma once
// A scene component that reads one CSV cell when enabled and runs the first matching case.
#include "engine/core/Component.h"
#include "game/config/ConditionType.h"
#include "game/config/DatabasePath.h"

#include <functional>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Utils::Database {

class DatabaseConditionSwitchMono final : public Engine::Component {
public:
    // Only the value that _type selects is compared; the other three are ignored.
    struct SwitchCase {
        bool BoolValue = false;
        int IntValue = 0;
        float FloatValue = 0;
        std::string StringValue;
        std::vector<std::function<void()>> OnMatch;
    };

    DatabasePath _path;
    ConditionType _type = ConditionType::Bool;
    std::vector<std::function<void()>> _onAlways;
    // Tried from the front, and the first match ends the search.
    std::vector<SwitchCase> _cases;
    std::vector<std::function<void()>> _onNoMatch;

    void OnEnable() override;
    const char* TypeName() const override { return "DatabaseConditionSwitchMono"; }

private:
    bool Matches(const SwitchCase& switchCase) const;
};

} // namespace Frostmere::Runtime::Utils::Database
