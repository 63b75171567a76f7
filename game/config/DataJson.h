#pragma once
// A built JSON data set: the feature's record.
#include "game/config/Data.h"

#include <utility>

namespace Frostmere::Runtime::Database {

template <typename T>
class DataJson final : public Data {
public:
    explicit DataJson(T record) : _parsedData(std::move(record)) {}
    const T& ParsedData() const { return _parsedData; }

private:
    T _parsedData;
};

} // namespace Frostmere::Runtime::Database
