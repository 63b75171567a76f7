/*
 * Reads one number from a record: TryGet finds the record through a look-up, by default the
 * registry, and TryRead picks the member from it.
 */
#include "game/config/JsonOverrideFloat.h"

#include "game/config/DataSetConfig.h"
#include "game/config/DatabaseController.h"

#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Utils::Database {

bool JsonOverrideFloat::TryGet(float& value) const { return TryGet(&LookUpInDatabase, value); }

bool JsonOverrideFloat::TryGet(const LookUp& lookUp, float& value) const {
    value = 0;
    if (!IsEnabled() || !lookUp) return false;
    return TryRead(lookUp(_datasetId), _member, value);
}

// The value is zeroed first, so a failed read leaves 0 and not the caller's earlier number; only
// the result tells it from a real 0.
bool JsonOverrideFloat::TryRead(const nlohmann::json* data, std::string_view member, float& value) {
    value = 0;
    if (!data || member.empty() || !data->is_object()) return false;
    const auto it = data->find(member);
    // An integer such as 3 is accepted and converted to float, while "3" and true are refused.
    if (it == data->end() || !it->is_number()) return false;
    value = it->get<float>();
    return true;
}

const nlohmann::json* JsonOverrideFloat::LookUpInDatabase(std::string_view datasetId) {
    const auto* dataSet = Runtime::Database::DatabaseController::TryGetDataSet(datasetId);
    return dataSet ? dataSet->ParsedDataBoxed() : nullptr;
}

std::vector<std::string> JsonOverrideFloat::NumericMembers(const nlohmann::json& record) {
    std::vector<std::string> names;
    if (!record.is_object()) return names;
    for (const auto& [name, member] : record.items())
        if (member.is_number()) names.push_back(name);
    return names;
}

} // namespace Frostmere::Runtime::Utils::Database
