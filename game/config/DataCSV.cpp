/*
 * Turns a table's raw cell texts into four typed copies and answers lookups from those, so no text
 * is parsed on a read. The constructor converts each listed item and property pair once per type,
 * and a failed conversion leaves that type's default. Overrides use the same converters but
 * replace existing pairs only, and a text that does not convert leaves the old value. After an
 * override the four copies of one cell can therefore stem from different texts.
 */
#include "game/config/DataCSV.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace Frostmere::Runtime::Database {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ConvertInt(std::string_view raw, int& value) {
    std::string_view text = Trim(raw);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
        // The bound is one above the largest int so that the smallest int gets through: with
        // 32-bit ints, 2147483648 passes here and is accepted after a minus sign, but refused
        // below without one. Testing after each digit also stops long inputs before the 64-bit
        // value can overflow.
        if (magnitude > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(signedValue);
    return true;
}

bool ConvertFloat(std::string_view raw, float& value) {
    const std::string_view text = Trim(raw);
    // Rebuild a plain number (no group separators) and let from_chars do the rounding.
    std::string plain;
    plain.reserve(text.size());
    size_t i = 0;
    // A leading plus is dropped because from_chars does not accept one; it does in the exponent,
    // so there the sign is copied.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain.push_back('-');
        ++i;
    }
    bool digits = false;
    // Once a digit has been seen, commas are skipped without checking the group size: "1,234.5"
    // becomes 1234.5 and "12,5" becomes 125. A leading comma, or one after the point, makes the
    // text fail.
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            plain.push_back(text[i]);
            digits = true;
        } else if (text[i] == ',' && digits) {
            continue; // group separator in the integer part
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        plain.push_back('.');
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            plain.push_back(text[i]);
            digits = true;
        }
    }
    // A digit on either side of the point is enough, so "5." and ".5" pass, while "-" and "inf"
    // fail.
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain.push_back(text[i++]);
        bool exponentDigits = false;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            plain.push_back(text[i]);
            exponentDigits = true;
        }
        if (!exponentDigits) return false;
    }
    if (i != text.size()) return false;
    float parsed = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (error == std::errc::result_out_of_range) {
        // Tiny magnitudes round to zero; huge ones are refused rather than read as infinity.
        const double asDouble = std::strtod(plain.c_str(), nullptr);
        // from_chars reports too large and too small with the same error, so the double tells them
        // apart: 1e39 is above 1 and refused, 1e-50 is close to zero and gives 0.
        if (asDouble > 1.0 || asDouble < -1.0) return false;
        parsed = 0;
    } else if (error != std::errc() || end != plain.data() + plain.size()) {
        return false;
    }
    value = parsed;
    return true;
}

// Only `a` is lowered, so `b` must be given in lower case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

bool ConvertBool(std::string_view raw, bool& value) {
    const std::string_view text = Trim(raw);
    if (EqualsIgnoreCase(text, "true")) {
        value = true;
        return true;
    }
    if (EqualsIgnoreCase(text, "false")) {
        value = false;
        return true;
    }
    return false;
}

template <typename T>
void Build(DataCSV::DataSetParsedData<T>& table, StringMap<StringMap<T>>& parsed, const std::vector<std::string>& itemIds,
           const std::vector<std::string>& propertyNames, const RawCells& rawCells) {
    (void)table;
    // Each listed item gets an entry for each property, even without a raw cell. OverrideField
    // relies on this, as it replaces existing entries only. Raw rows whose id is not listed are
    // left out.
    for (const auto& itemId : itemIds) {
        auto& row = parsed[itemId];
        const auto raw = rawCells.find(itemId);
        for (const auto& key : propertyNames) {
            // Stays at the default when the cell is missing or does not convert: "7.5" is stored
            // as integer 0, float 7.5 and Boolean false. In the text table a missing cell gives
            // none, but an empty cell gives an empty text.
            T value{};
            if (raw != rawCells.end()) {
                if (const auto cell = raw->second.find(key); cell != raw->second.end())
                    DataCSV::DataSetParsedData<T>::TryConvert(cell->second, value);
            }
            row.insert_or_assign(key, std::move(value));
        }
    }
}

} // namespace

template <typename T>
T DataCSV::DataSetParsedData<T>::Get(std::string_view itemId, std::string_view propertyId) const {
    const auto item = _parsedData.find(itemId);
    if (item == _parsedData.end()) return T{};
    const auto property = item->second.find(propertyId);
    return property == item->second.end() ? T{} : property->second;
}

template <typename T>
void DataCSV::DataSetParsedData<T>::OverrideField(std::string_view itemId, std::string_view propertyId,
                                                  std::string_view newValue) {
    const auto item = _parsedData.find(itemId);
    if (item == _parsedData.end()) return;
    const auto property = item->second.find(propertyId);
    if (property == item->second.end()) return;
    // Converted into a temporary because TryConvert resets its output on failure, which would wipe
    // the stored value.
    T value{};
    if (TryConvert(newValue, value)) property->second = std::move(value);
}

template <>
bool DataCSV::DataSetParsedData<int>::TryConvert(std::string_view rawValue, int& value) {
    value = 0;
    if (ConvertInt(rawValue, value)) return true;
    value = 0;
    return false;
}

template <>
bool DataCSV::DataSetParsedData<float>::TryConvert(std::string_view rawValue, float& value) {
    value = 0;
    if (ConvertFloat(rawValue, value)) return true;
    value = 0;
    return false;
}

template <>
bool DataCSV::DataSetParsedData<bool>::TryConvert(std::string_view rawValue, bool& value) {
    value = false;
    if (ConvertBool(rawValue, value)) return true;
    value = false;
    return false;
}

// Text always converts and is not trimmed, so it keeps the outer blanks that the other three
// converters strip.
template <>
bool DataCSV::DataSetParsedData<std::optional<std::string>>::TryConvert(std::string_view rawValue,
                                                                        std::optional<std::string>& value) {
    value = std::string(rawValue);
    return true;
}

// The bodies of Get and OverrideField are in this file and the header declares these instances
// extern, so a further type needs an entry in both places and its own TryConvert.
template class DataCSV::DataSetParsedData<int>;
template class DataCSV::DataSetParsedData<float>;
template class DataCSV::DataSetParsedData<bool>;
template class DataCSV::DataSetParsedData<std::optional<std::string>>;

DataCSV::DataCSV(std::vector<std::string> itemIds, const std::vector<std::string>& propertyNames, const RawCells& rawCells)
    : _dataSetKeys(std::move(itemIds)) {
    // `itemIds` has been moved from by now, so the rows are built from `_dataSetKeys`.
    Build(_dataSetIntegerData, _dataSetIntegerData._parsedData, _dataSetKeys, propertyNames, rawCells);
    Build(_dataSetFloatData, _dataSetFloatData._parsedData, _dataSetKeys, propertyNames, rawCells);
    Build(_dataSetStringData, _dataSetStringData._parsedData, _dataSetKeys, propertyNames, rawCells);
    Build(_dataSetBoolData, _dataSetBoolData._parsedData, _dataSetKeys, propertyNames, rawCells);
}

int DataCSV::GetInt(std::string_view itemId, std::string_view propertyId) const {
    return _dataSetIntegerData.Get(itemId, propertyId);
}

float DataCSV::GetFloat(std::string_view itemId, std::string_view propertyId) const {
    return _dataSetFloatData.Get(itemId, propertyId);
}

std::optional<std::string> DataCSV::GetString(std::string_view itemId, std::string_view propertyId) const {
    return _dataSetStringData.Get(itemId, propertyId);
}

bool DataCSV::GetBool(std::string_view itemId, std::string_view propertyId) const {
    return _dataSetBoolData.Get(itemId, propertyId);
}

void DataCSV::OverrideField(std::string_view itemId, std::string_view propertyId, std::string_view newValue) {
    // If the cell held "5", an override of "7.5" leaves the integer at 5 while the float and the
    // text change.
    _dataSetIntegerData.OverrideField(itemId, propertyId, newValue);
    _dataSetFloatData.OverrideField(itemId, propertyId, newValue);
    _dataSetStringData.OverrideField(itemId, propertyId, newValue);
    _dataSetBoolData.OverrideField(itemId, propertyId, newValue);
}

} // namespace Frostmere::Runtime::Database
