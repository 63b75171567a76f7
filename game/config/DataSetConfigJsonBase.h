#pragma once
// Common base of JSON data sets, whatever their record type. The "boxed" records are their JSON
// form, which is how numeric members are found by name.
#include "game/config/DataSetConfig.h"

#include <nlohmann/json_fwd.hpp>

namespace Frostmere::Runtime::Database {

class DataSetConfigJsonBase : public DataSetConfig {
public:
    using DataSetConfig::DataSetConfig;

    // The shipped record.
    virtual const nlohmann::json& SerializedDataBoxed() const = 0;
    const nlohmann::json* ShippedJson() const final { return &SerializedDataBoxed(); }
    // The built record; null before the build.
    const nlohmann::json* ParsedDataBoxed() const override = 0;
};

} // namespace Frostmere::Runtime::Database
