#pragma once
// A built CSV table: the item ids in row order and four typed copies of every cell (integer,
// float, text, Boolean), converted once when the table is built.
#include "game/config/Data.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Frostmere::Runtime::Database {

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// Raw cells of one table: item id -> property name -> cell text.
using RawCells = StringMap<StringMap<std::string>>;

class DataCSV final : public Data {
public:
    // Typed values by item id and property name.
    template <typename T>
    class DataSetParsedData {
    public:
        // The stored value; the default of T for an unknown item or property.
        T Get(std::string_view itemId, std::string_view propertyId) const;
        // Replaces the value when the item has the property and the text converts.
        void OverrideField(std::string_view itemId, std::string_view propertyId, std::string_view newValue);
        static bool TryConvert(std::string_view rawValue, T& value);

    private:
        friend class DataCSV;
        StringMap<StringMap<T>> _parsedData;
    };

    DataCSV(std::vector<std::string> itemIds, const std::vector<std::string>& propertyNames, const RawCells& rawCells);

    int GetInt(std::string_view itemId, std::string_view propertyId) const;
    float GetFloat(std::string_view itemId, std::string_view propertyId) const;
    // None (not an empty text) when the item or property is unknown.
    std::optional<std::string> GetString(std::string_view itemId, std::string_view propertyId) const;
    bool GetBool(std::string_view itemId, std::string_view propertyId) const;
    const std::vector<std::string>& GetAllKeys() const { return _dataSetKeys; }

    // Offers `newValue` to all four typed tables; each keeps its old value when it does not convert.
    void OverrideField(std::string_view itemId, std::string_view propertyId, std::string_view newValue);

private:
    std::vector<std::string> _dataSetKeys;
    DataSetParsedData<int> _dataSetIntegerData;
    DataSetParsedData<float> _dataSetFloatData;
    DataSetParsedData<std::optional<std::string>> _dataSetStringData;
    DataSetParsedData<bool> _dataSetBoolData;
};

template <>
bool DataCSV::DataSetParsedData<int>::TryConvert(std::string_view rawValue, int& value);
template <>
bool DataCSV::DataSetParsedData<float>::TryConvert(std::string_view rawValue, float& value);
template <>
bool DataCSV::DataSetParsedData<bool>::TryConvert(std::string_view rawValue, bool& value);
template <>
bool DataCSV::DataSetParsedData<std::optional<std::string>>::TryConvert(std::string_view rawValue,
                                                                        std::optional<std::string>& value);
extern template class DataCSV::DataSetParsedData<int>;
extern template class DataCSV::DataSetParsedData<float>;
extern template class DataCSV::DataSetParsedData<bool>;
extern template class DataCSV::DataSetParsedData<std::optional<std::string>>;

} // namespace Frostmere::Runtime::Database
