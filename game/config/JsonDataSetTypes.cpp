/*
 * Builds a JSON data set through the factory registered for its record type name, or else around
 * the document kept as plain JSON.
 */
#include "game/config/JsonDataSetTypes.h"

#include "game/config/JsonDocument.h"

namespace Frostmere::Runtime::Database {

std::shared_ptr<DataSetConfigJsonBase> JsonDataSetTypes::Create(std::string_view recordTypeName,
                                                                const JsonDataSetIdentity& identity,
                                                                std::string_view shippedDocument) const {
    if (const auto it = _factories.find(recordTypeName); it != _factories.end()) return it->second(identity, shippedDocument);
    // When Parse yields no record, an empty JSON object takes its place, so the data set is still
    // built.
    JsonDocument record = DataSetConfigJson<JsonDocument>::Parse(identity.id, shippedDocument).value_or(JsonDocument{});
    return std::make_shared<DataSetConfigJson<JsonDocument>>(identity.id, identity.remoteFileName, identity.remoteFeatureName,
                                                             std::move(record));
}

} // namespace Frostmere::Runtime::Database
