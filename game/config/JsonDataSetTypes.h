#pragma once
// Record types of JSON data sets by name, so that the manifest can build each data set with its
// feature's own record. A record type nobody registered is kept as a plain JsonDocument.
#include "game/config/DataSetConfigJson.h"
#include "game/config/DataCSV.h"

#include <functional>
#include <memory>
#include <string>

namespace Frostmere::Runtime::Database {

struct JsonDataSetIdentity {
    std::string id;
    std::string remoteFileName;
    std::string remoteFeatureName;
};

class JsonDataSetTypes {
public:
    // Builds the data set from its identity and shipped document (possibly empty).
    using Factory =
        std::function<std::shared_ptr<DataSetConfigJsonBase>(const JsonDataSetIdentity&, std::string_view shippedDocument)>;

    // `DataSetClass` derives from DataSetConfigJson<R> and keeps its constructor.
    template <typename DataSetClass, typename R>
    void Register(std::string recordTypeName) {
        _factories.insert_or_assign(std::move(recordTypeName),
                                    [](const JsonDataSetIdentity& identity, std::string_view document) {
                                        R record = DataSetConfigJson<R>::Parse(identity.id, document).value_or(R{});
                                        return std::make_shared<DataSetClass>(identity.id, identity.remoteFileName,
                                                                              identity.remoteFeatureName, std::move(record));
                                    });
    }
    template <typename R>
    void Register(std::string recordTypeName) {
        Register<DataSetConfigJson<R>, R>(std::move(recordTypeName));
    }

    std::shared_ptr<DataSetConfigJsonBase> Create(std::string_view recordTypeName, const JsonDataSetIdentity& identity,
                                                  std::string_view shippedDocument) const;

private:
    StringMap<Factory> _factories;
};

} // namespace Frostmere::Runtime::Database
