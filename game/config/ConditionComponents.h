#pragma once
// The database condition switches as level scenes carry them. Their callbacks are written in the
// file as objects to show and hide:
// "DatabaseConditionMono" (path [file, id, property], compare "Bool"/"Int"/"Float"/"String", value,
//   onTrue and onFalse: {"show": [...], "hide": [...]}),
// "DatabaseConditionSwitchMono" (path, compare, always, cases: [{value, show, hide}], noMatch),
// "MultiDatabaseConditionMono" (connector "And"/"Or", conditions: [{path, compare, value}], onTrue, onFalse).
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere::Runtime::Utils::Database {

void RegisterConditionComponents(Engine::ComponentRegistry& registry);

} // namespace Frostmere::Runtime::Utils::Database
