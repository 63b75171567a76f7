#pragma once
// The ordered list of data sets the registry builds. Slots may be empty.
#include "game/config/DataSetConfig.h"

#include <memory>
#include <vector>

namespace Frostmere::Runtime::Database {

class DatabaseDataSets {
public:
    void Add(std::shared_ptr<DataSetConfig> dataSet) { _dataSets.push_back(std::move(dataSet)); }
    const std::vector<std::shared_ptr<DataSetConfig>>& DataSets() const { return _dataSets; }

private:
    std::vector<std::shared_ptr<DataSetConfig>> _dataSets;
};

} // namespace Frostmere::Runtime::Database
